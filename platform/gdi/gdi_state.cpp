// Making and tearing down GDI's state.
#include "gdi/gdi_state.h"

namespace w16::gdi {

Gdi::Gdi(const Settings& settings, display::Display& display) : display_(display) {}

Gdi::~Gdi() = default;

void Gdi::ReportLive(std::vector<std::string>& lines) const {}

}  // namespace w16::gdi
