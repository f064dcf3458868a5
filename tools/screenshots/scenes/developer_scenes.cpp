// The developer tab of administrators and testers over the learner's own holders, alone and
// with the roadmap deletion's confirmation open.
#include <QVBoxLayout>

#include "../scene.h"
#include "settings/developer_tools.h"
#include "settings/ui/developer_tab.h"

using namespace Qt::StringLiterals;

namespace {

// Wraps a DeveloperTab and the DeveloperTools it works on in one widget, so that a scene can hand
// back a single view that owns both. Two scenes use it: each builds a fresh preview from the
// context's registry, and the second then reaches through tab() to open the deletion's
// confirmation.
class DeveloperPreview final : public QWidget {
public:
    explicit DeveloperPreview(ServiceRegistry &registry)
        : _tools(DeveloperTools::Services::fromRegistry(registry)) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        _tab = new DeveloperTab(_tools);
        layout->addWidget(_tab);
    }
    // The tab goes before the tools it shows.
    ~DeveloperPreview() override { delete _tab; }

    [[nodiscard]] DeveloperTab &tab() const { return *_tab; }

private:
    // Built in the initialiser list, so it exists before the constructor body hands it to the tab.
    // Members are destroyed before QWidget deletes its children, so without the destructor's own
    // delete the tab would outlive these tools.
    DeveloperTools _tools;
    DeveloperTab *_tab = nullptr;
};

const QList<int> kDeveloperWidths{420, 1100};

const SceneRegistrar developer([](QList<Scene> &scenes) {
    scenes.append({.name = u"settings-developer-tab"_s,
                   .makeView = [](SceneContext &context) -> QWidget * {
                       return new DeveloperPreview(context.registry);
                   },
                   .widths = kDeveloperWidths,
                   .height = 1500});
    scenes.append({.name = u"settings-developer-delete-dialog"_s,
                   .makeView = [](SceneContext &context) -> QWidget * {
                       return new DeveloperPreview(context.registry);
                   },
                   .act =
                       [](SceneContext &, QWidget &view) {
                           // The cast relies on this scene's makeView returning a
                           // DeveloperPreview; change the two together.
                           static_cast<DeveloperPreview &>(view).tab().confirmRoadmapDeletion();
                       },
                   .widths = kDeveloperWidths});
});

}  // namespace
