#pragma once

namespace shelvora {

// Reading rooms, seats and in-house lending. Its operations are added with their implementations.
class ReadingRoomService {
public:
    virtual ~ReadingRoomService() = default;
};

}  // namespace shelvora
