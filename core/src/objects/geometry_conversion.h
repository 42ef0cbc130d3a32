// Objects to and from the geometry library (platform/geometry), and the operation
// classes that run Buffer and Combine over groups of rows through the library when the
// engine switches ask for it.
//
// Conversions: object coordinates (32-bit integers of a coordinate system's grid) become
// doubles in the system's units through IntPointsToCoords, and come back through
// CoordsToIntPoints (rounded and clamped to the grid). Curves (arcs, ellipses) are
// turned into nodes at the global curve resolution first.
//
// The operation classes speak the library's exceptions among themselves;
// RunGeometryOperation catches every one of them, so none leaves this layer.
#pragma once

#include <cstdint>
#include <memory>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "foundation/message_ids.h"
#include "platform/geometry/geometry_library.h"
#include "platform/geometry/s2_geometry.h"
#include "objects/topology_session.h"

namespace cv {

struct ObjectToGeometry {
  const ObjectRecord *object;
  const CoordSys *coordSys;
  geom::s2_geometry geometry;
};

struct GeometryToObject {
  ObjectHandle handle;
  ObjectRecord *record;
  const CoordSys *coordSys;
  geom::s2_geometry geometry;
};

// True on success; the holder's geometry is replaced in every case (empty on failure).
bool ConvertS2Geometry(ObjectToGeometry *holder);
// Allocates the new object into the holder's handle; true on success (an empty geometry
// gives an object of type 0). On failure the handle may hold a partial object, which
// the caller frees.
bool ObjectFromS2Geometry(GeometryToObject *holder);

// ---- Geometry operation classes --------------------------------------------------------------

enum GeometryOperationCode : int { kOpBuffer = 1390, kOpUnion = 1392 };

// What the operation classes need of the rows they walk: the object operation engine
// provides it over tables; tests provide a list. Rows are numbered from 1.
class GeometryOperationRows {
 public:
  virtual ~GeometryOperationRows() = default;
  // Opens the tables for the operation; false when they cannot be used.
  virtual bool Open() = 0;
  virtual void Close() {}
  virtual std::int32_t RowCount() = 0;
  // Reads row n: a copy of its object (null when it has none; the caller frees it),
  // its row id and its group key (rows of a group follow one another).
  virtual bool ReadRow(std::int32_t n, ObjectHandle *object, std::uint32_t *rowId, std::int64_t *groupKey) = 0;
  // The coordinate system of the objects.
  virtual const CoordSys *ObjectCoordSys() = 0;
  // The buffer width of row n in the width block's units; false when it cannot be
  // evaluated.
  virtual bool RowWidth(std::int32_t n, double *width) { return false; }
  // Stores a result standing for the row (the group's first row, or the row itself in
  // each-row mode); takes the object.
  virtual bool StoreResult(ObjectHandle *object, std::uint32_t rowId) = 0;
  // Whether a compiled program is running (no nothing-produced warning then).
  virtual bool ProgramRunning() { return false; }
  // The end of a run: whether it succeeded (the replaced source rows may go) and
  // whether anything was written (when nothing was, the target can be rolled back).
  virtual void Finish(bool succeeded, bool written) {}
};

class GeometryOperations;

// Reports the library's progress to the meter; throws s2_geometryUserAbort when the user
// stopped.
class ProgressMonitor : public geom::IProgressMonitor {
 public:
  explicit ProgressMonitor(const OperationProgress *progress) : progress_(progress) {}
  void ReportProgress(double done, double total) override;
  virtual void ScaleProgress(double &done, double &total) = 0;
  bool cancelled() const { return cancelled_; }
  void setForceRefresh(bool force) { forceRefresh_ = force; }
  double lastPosition() const { return lastPosition_; }

 protected:
  const OperationProgress *progress_;
  bool forceRefresh_ = false;
  bool cancelled_ = false;
  double lastPosition_ = 0;
};

class GeometryOperations {
 public:
  class OpsProgressMonitor : public ProgressMonitor {
   public:
    OpsProgressMonitor(const OperationProgress *progress, const GeometryOperations *ops)
        : ProgressMonitor(progress), ops_(ops) {}
    void ScaleProgress(double &done, double &total) override;

   protected:
    const GeometryOperations *ops_;
  };

  // Throws s2_geometryException when the rows cannot be opened.
  GeometryOperations(GeometryOperationRows *rows, int eachRow, int replace, const OperationProgress *progress);
  virtual ~GeometryOperations();

  // Runs every row; 1 when the run was neither stopped nor failed.
  int Run();

  virtual int CaptionStringId() const = 0;
  // The object test of a row: true on error; sets skip (leave the row out) and noData.
  virtual bool TestObject(ObjectRecord *object, std::int32_t row, bool *skip, bool *noData) = 0;
  virtual std::unique_ptr<geom::IAggregatedOperation> MakeOperation() = 0;
  virtual std::unique_ptr<ProgressMonitor> MakeProgressMonitor() = 0;
  // Stores a result (consumed) for the row.
  virtual bool StoreResult(ObjectHandle *object, std::uint32_t rowId, const ObjectRecord *source);
  virtual unsigned NothingProducedMessageId() const { return kMsgNothingProduced; }

  std::int32_t rowCount() const { return rowCount_; }
  std::int32_t rowCounter() const { return rowCounter_; }
  bool written() const { return written_; }

 protected:
  bool Step();
  bool FlushGroup(geom::IAggregatedOperation *op, std::uint32_t rowId, const ObjectRecord *source);

  GeometryOperationRows *rows_;
  const OperationProgress *progress_;
  ObjectHandle current_ = nullptr;       // object of the current row
  ObjectHandle groupFirst_ = nullptr;    // object of the group's first row
  std::uint32_t groupFirstRow_ = 0;
  bool eachRow_ = false;
  bool replace_ = false;
  std::int32_t groupRowCount_ = 0, groupObjectCount_ = 0;
  std::uint8_t groupResultKind_ = 0;
  const CoordSys *coordSys_ = nullptr;
  std::int32_t rowCount_ = 0, rowCounter_ = 0;
  bool written_ = false, tablesOpen_ = false, error_ = false, cancelled_ = false;
  geom::Operations operations_;
};

class BufferOperations : public GeometryOperations {
 public:
  // Throws s2_geometryException when the width cannot be evaluated (message 910) or the
  // distance type makes no widget.
  BufferOperations(GeometryOperationRows *rows, const BufferWidthBlock &params, int eachRow,
                   const OperationProgress *progress);
  int CaptionStringId() const override { return 4303; }
  bool TestObject(ObjectRecord *object, std::int32_t row, bool *skip, bool *noData) override;
  std::unique_ptr<geom::IAggregatedOperation> MakeOperation() override;
  std::unique_ptr<ProgressMonitor> MakeProgressMonitor() override;
  bool StoreResult(ObjectHandle *object, std::uint32_t rowId, const ObjectRecord *source) override;

 private:
  BufferWidthBlock params_;
  std::unique_ptr<geom::ConventionalBufferWidget> widget_;
};

class CombineOperations : public GeometryOperations {
 public:
  class CombineProgressMonitor : public OpsProgressMonitor {
   public:
    using OpsProgressMonitor::OpsProgressMonitor;
    void ScaleProgress(double &done, double &total) override;
  };
  CombineOperations(GeometryOperationRows *rows, int eachRow, int replace, const OperationProgress *progress);
  int CaptionStringId() const override { return 4302; }
  bool TestObject(ObjectRecord *object, std::int32_t row, bool *skip, bool *noData) override;
  std::unique_ptr<geom::IAggregatedOperation> MakeOperation() override;
  std::unique_ptr<ProgressMonitor> MakeProgressMonitor() override;
};

// Buffer (1390) or Union (1392) of the rows through the geometry library. eachRow: one
// result per row instead of one per group. 1 when the run completed; 0 when it could
// not be made, failed or was stopped (results already stored stay).
int RunGeometryOperation(int op, GeometryOperationRows *rows, const BufferWidthBlock *params, int eachRow,
                         int replace, const OperationProgress *progress);

// The library's buffer widget for an object's bounds (null for a distance type other
// than 0, 1 and 3).
std::unique_ptr<geom::ConventionalBufferWidget> MakeBufferWidget(const CoordSys *cs, double width, int units,
                                                                 int distanceType, std::int32_t resolution,
                                                                 const IntRect *objectBounds);
// Sets a widget's width for an object centred in the bounds.
bool SetBufferWidgetWidth(geom::ConventionalBufferWidget *widget, const CoordSys *cs, double width, int units,
                          int distanceType, std::int32_t resolution, const IntRect *objectBounds);

}  // namespace cv
