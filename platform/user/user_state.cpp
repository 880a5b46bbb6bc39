// Making and tearing down USER's state.
#include "user/user_state.h"

namespace w16::user {

User::User(const Settings& settings) {}

User::~User() = default;

void User::ReportLive(std::vector<std::string>& lines) const {}

}  // namespace w16::user
