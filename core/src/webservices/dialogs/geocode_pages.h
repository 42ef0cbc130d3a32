// The pages of the geocode panel and the find-address options panel.
#pragma once

#include "webservices/dialogs/button_panel_dialog.h"
#include "webservices/dialogs/geocode_job.h"

namespace cv {

constexpr unsigned kInputPage = 3607;
constexpr unsigned kOutputPage = 3608;
constexpr unsigned kInteractivePage = 3609;
constexpr unsigned kOptionsPage = 3611;
constexpr unsigned kAdvancedPage = 3615;

// Parameter: the GeocodeOptionsBlock.
void GeocodeOptionsPageProc(const PanelPageContext &page, FwEvent *event);
int LeaveGeocodeOptionsPage(const PanelPageContext &page);

}  // namespace cv
