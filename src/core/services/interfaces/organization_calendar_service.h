#pragma once

namespace shelvora {

// The organization's holidays and due-date policy. Its operations are added with their implementations.
class OrganizationCalendarService {
public:
    virtual ~OrganizationCalendarService() = default;
};

}  // namespace shelvora
