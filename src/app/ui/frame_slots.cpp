/*
 * Fills the three frame slots with functions that wrap the content they are given in a widget of
 * the application. Nothing is built until a slot is called with its content and context.
 */
#include "app/ui/frame_slots.h"

#include "app/ui/frame_services.h"
#include "app/ui/language_switching_overlay.h"
#include "app/ui/vamu_app_shell.h"
#include "frame/service_registry.h"
#include "frame/state/active_languages_cubit.h"
#include "roadmap/celebration/step_celebration_service.h"
#include "roadmap/ui/step_celebration_overlay.h"
#include "speech/sound_service.h"

FrameSlots appFrameSlots() {
    FrameSlots slots;
    slots.shell = [](QWidget *content, FrameContext &context) -> QWidget * {
        return new VamuAppShell(FrameServices::resolve(context.registry, context.router), content);
    };
    slots.languageSwitchingOverlay = [](QWidget *content, FrameContext &context) -> QWidget * {
        return new LanguageSwitchingOverlay(content, context.registry.get<ActiveLanguagesCubit>());
    };
    slots.celebrationOverlay = [](QWidget *content, FrameContext &context) -> QWidget * {
        // The two lookups run when the overlay asks, after this call has returned, so they keep
        // the registry's address and not the context. The registry must outlive the overlay.
        ServiceRegistry *registry = &context.registry;
        return new StepCelebrationOverlay(
            content, [registry] { return registry->find<StepCelebrationService>(); },
            [registry] { return registry->find<SoundService>(); });
    };
    return slots;
}
