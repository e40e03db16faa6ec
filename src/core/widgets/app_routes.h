#pragma once

namespace shelvora::AppRoutes {

// The named screens of the application window.
inline constexpr const char* home = "/";  // the splash screen
inline constexpr const char* login = "/login";
inline constexpr const char* dashboard = "/dashboard";
inline constexpr const char* setupWizard = "/setup-wizard";

}  // namespace shelvora::AppRoutes
