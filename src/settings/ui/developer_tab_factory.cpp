#include "settings/ui/developer_tab_factory.h"

#include "settings/developer_tools.h"
#include "settings/ui/developer_tab.h"

std::function<QWidget *(QWidget *parent)> developerTabMaker(ServiceRegistry &registry) {
    return [&registry](QWidget *parent) -> QWidget * {
        auto *tools = new DeveloperTools(DeveloperTools::Services::fromRegistry(registry));
        auto *tab = new DeveloperTab(*tools, parent);
        // The tools go with the tab; their destructor closes them first.
        tools->setParent(tab);
        return tab;
    };
}
