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

namespace cv {

// Parameter: the GeocodeJob.
void GeocodeInputPageProc(const PanelPageContext &page, FwEvent *event);
int LeaveGeocodeInputPage(const PanelPageContext &page);
void GeocodeOutputPageProc(const PanelPageContext &page, FwEvent *event);
int LeaveGeocodeOutputPage(const PanelPageContext &page);
void GeocodeAdvancedPageProc(const PanelPageContext &page, FwEvent *event);
int LeaveGeocodeAdvancedPage(const PanelPageContext &page);
// Parameter: the GeocodeOptionsBlock.
void GeocodeInteractivePageProc(const PanelPageContext &page, FwEvent *event);
// The finish check: both keys or neither (else message 7265 and the advanced page).
int ValidateGeocodePanel(FwObject panel, void *job);

}  // namespace cv
