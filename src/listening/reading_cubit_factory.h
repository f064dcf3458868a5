#pragma once

#include <memory>

#include "listening/reading_cubit.h"

// Makes the state holder of one reading page over the application's services; the reading
// route's factory asks for a fresh one each time the page is opened.
class ReadingCubitFactory final {
public:
    // `services.roadmapCubit` is the app-wide one; it is handed only to sessions opened from the
    // roadmap.
    explicit ReadingCubitFactory(ReadingCubit::Services services) : _services(services) {}

    [[nodiscard]] std::unique_ptr<ReadingCubit> make(SessionArgs args) const {
        ReadingCubit::Services services = _services;
        if (!args.roadmapId) services.roadmapCubit = nullptr;
        return std::make_unique<ReadingCubit>(services, std::move(args));
    }

private:
    const ReadingCubit::Services _services;
};
