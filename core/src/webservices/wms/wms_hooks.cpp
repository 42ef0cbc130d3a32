// What the WMS part of the web-service layer installs: the runtime of WMS tables as the
// raster layer reaches it (open, close, bounds, background, drawing, a layer's release) and
// the WMS menu commands and the Info tool's feature information of WMS layers.
#include "webservices/wms/wms_commands.h"
#include "webservices/wms/wms_tables.h"

namespace cv {

int DrawWmsLayer(FwObject window, const CoordSys *display, const IntRect *device, FwObject target,
                 LayerRecord *layer);

void InstallWmsFeatureInfo();

void InstallWmsHooks() {
  WmsTableHooks hooks;
  hooks.connect = ConnectWmsTable;
  hooks.close = CloseWmsTable;
  hooks.bounds = GetServiceLayerBounds;
  hooks.background = GetWmsBackground;
  hooks.draw = DrawWmsLayer;
  hooks.releaseLayer = ReleaseWmsLayerImage;
  hooks.layerState = GetWmsLayerState;
  hooks.preview = RequestWmsPreview;
  SetWmsTableHooks(hooks);
  InstallWmsMenuCommands();
  InstallWmsFeatureInfo();
}

}  // namespace cv
