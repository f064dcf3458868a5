#include "app/ui/frame_slots.h"

#include "app/service_registry.h"
#include "app/state/active_languages_cubit.h"
#include "app/ui/frame_services.h"
#include "app/ui/language_switching_overlay.h"
#include "app/ui/vamu_app_shell.h"

FrameSlots appFrameSlots() {
    FrameSlots slots;
    slots.shell = [](QWidget *content, FrameContext &context) -> QWidget * {
        return new VamuAppShell(FrameServices::resolve(context.registry, context.router), content);
    };
    slots.languageSwitchingOverlay = [](QWidget *content, FrameContext &context) -> QWidget * {
        return new LanguageSwitchingOverlay(content, context.registry.get<ActiveLanguagesCubit>());
    };
    return slots;
}
