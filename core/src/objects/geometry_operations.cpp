// Buffer and Union over rows through the geometry library: the operation classes walk
// the rows in their groups, test and convert each object, hand it to the library's
// aggregated operation, and store one result per group (or per row), while progress
// monitors carry the library's progress to the meter and turn a stop into an exception.
// No exception leaves RunGeometryOperation.
#include <cmath>

#include "foundation/error_stack.h"
#include "objects/geometry_conversion.h"
#include "objects/object_operations.h"
#include "foundation/message_ids.h"
#include "platform/geometry/geometry_operations.h"

namespace cv {

using namespace geom;

namespace {

// Converts an object, or throws.
s2_geometry ObjectGeometry(const ObjectRecord *object, const CoordSys *cs) {
  ObjectToGeometry holder{object, cs, s2_geometry()};
  // Step catches this exception and ends the whole run, unlike a region that GeomRepairAreas
  // refuses, which costs only its own row.
  if (!ConvertS2Geometry(&holder)) throw s2_geometryException("an object cannot be converted");
  return holder.geometry;
}

}  // namespace

bool AreaNeedsRepair(const ObjectRecord *object, const CoordSys *cs) {
  ObjectToGeometry holder{object, cs, s2_geometry()};
  // A null object, or one that cannot be converted, answers false: only a geometry that converts
  // and then reports a reason for being invalid needs repair.
  return object && ConvertS2Geometry(&holder) && !GeomInvalidReason(holder.geometry).empty();
}

// ---- Progress monitors ------------------------------------------------------------------------

void ProgressMonitor::ReportProgress(double done, double total) {
  // ScaleProgress changes both arguments in place, so the library's count becomes a share of the
  // whole run before the percentage is taken from it.
  ScaleProgress(done, total);
  // A negative done keeps the last position, and a total that is not positive gives 0 instead of a
  // division by zero.
  if (done >= 0) lastPosition_ = total > 0 ? done / total * 100 : 0;
  if (progress_ && progress_->setPosition && !progress_->setPosition(progress_->context, lastPosition_, 100)) {
    cancelled_ = true;
    throw s2_geometryUserAbort();
  }
}

// While row 3 of 4 is half done, 50 of 100 becomes 50 / 100 / 4 + 2 / 4 = 0.625 of a total of 1,
// which ReportProgress shows as 62.5. Without a total or without rows the position is 0.
void GeometryOperations::OpsProgressMonitor::ScaleProgress(double &done, double &total) {
  const double rows = ops_ ? ops_->rowCount() : 0;
  if (total > 0 && rows > 0) {
    done = done / total / rows + (ops_->rowCounter() - 1) / rows;
    total = 1;
  } else {
    done = 0;
    total = 1;
  }
}

void CombineOperations::CombineProgressMonitor::ScaleProgress(double &done, double &total) {
  const double rows = ops_ ? ops_->rowCount() : 0;
  if (total > 0 && rows > 0) {
    done = ops_->rowCounter() * done / rows;
    total = 1;
  }
}

// ---- GeometryOperations -----------------------------------------------------------------------

GeometryOperations::GeometryOperations(GeometryOperationRows *rows, int eachRow, int replace,
                                       const OperationProgress *progress)
    : rows_(rows), progress_(progress), eachRow_(eachRow != 0), replace_(replace != 0) {
  if (!rows_ || !rows_->Open()) throw s2_geometryException("the rows cannot be opened");
  tablesOpen_ = true;
  rowCount_ = rows_->RowCount();
  coordSys_ = rows_->ObjectCoordSys();
  if (!coordSys_) {
    // An object whose constructor throws never has its own destructor run, so the rows are closed
    // by hand before the exception leaves.
    rows_->Close();
    tablesOpen_ = false;
    throw s2_geometryException("the rows have no coordinate system");
  }
}

GeometryOperations::~GeometryOperations() {
  FreeObject(&current_);
  FreeObject(&groupFirst_);
  if (tablesOpen_) rows_->Close();
}

bool GeometryOperations::StoreResult(ObjectHandle *object, std::uint32_t rowId, const ObjectRecord *source) {
  // An empty result is no error: nothing is stored, the answer is true and written_ stays as it
  // was, which lets Step report a run that produced nothing.
  if (!*object || IsObjectEmpty(*object) || (*object)->type == kObjNone) {
    FreeObject(object);
    return true;
  }
  if (source) CopyObjectStyle(*object, source);
  if (!rows_->StoreResult(object, rowId)) {
    FreeObject(object);
    return false;
  }
  FreeObject(object);
  written_ = true;
  return true;
}

bool GeometryOperations::FlushGroup(IAggregatedOperation *op, std::uint32_t rowId, const ObjectRecord *source) {
  const s2_featuregeometry result = op->result();
  GeometryToObject holder{nullptr, nullptr, coordSys_, result};
  if (!ObjectFromS2Geometry(&holder)) {
    FreeObject(&holder.handle);
    throw s2_geometryException("a result cannot be made into an object");
  }
  ObjectHandle object = holder.handle;
  const bool ok = StoreResult(&object, rowId, source);
  // Both counts go back to zero even when storing failed. The next object added then finds
  // groupObjectCount_ at 0 and becomes the first of its group.
  groupRowCount_ = groupObjectCount_ = 0;
  return ok;
}

bool GeometryOperations::Step() {
  // The operation is handed a bare pointer to the monitor, so the monitor is declared first and
  // thereby destroyed last.
  std::unique_ptr<ProgressMonitor> monitor = MakeProgressMonitor();
  std::unique_ptr<IAggregatedOperation> op = MakeOperation();
  if (progress_) op->registerProgressMonitor(monitor.get());
  std::int64_t groupKey = 0;
  bool haveGroup = false;
  try {
    for (rowCounter_ = 1; rowCounter_ <= rowCount_; ++rowCounter_) {
      std::uint32_t rowId = 0;
      std::int64_t key = 0;
      FreeObject(&current_);
      if (!rows_->ReadRow(rowCounter_, &current_, &rowId, &key)) {
        error_ = true;
        break;
      }
      // A group is a run of neighbouring rows with one key: the keys 1, 1, 2, 1 with a usable
      // object in each row give three results, so rows must come ordered by key to give one result
      // per key. A group without a usable object is not flushed at all.
      if (!eachRow_ && haveGroup && key != groupKey && groupObjectCount_ > 0) {
        if (!FlushGroup(op.get(), groupFirstRow_, groupFirst_)) {
          error_ = true;
          break;
        }
        FreeObject(&groupFirst_);
      }
      if (!haveGroup || key != groupKey) {
        groupKey = key;
        haveGroup = true;
        groupRowCount_ = 0;
      }
      ++groupRowCount_;
      if (!current_) continue;
      bool skip = false, noData = false;
      // A true answer ends the run, while skip leaves out just this row. The test has to come
      // before the object is added, because for a buffer it also sets the width.
      if (TestObject(current_, rowCounter_, &skip, &noData)) {
        error_ = true;
        break;
      }
      if (skip) continue;
      // A region whose boundary crosses itself is rebuilt from its rings rather than
      // stopping the run; one that encloses nothing is left out with a warning.
      GeomResult usable = GeomRepairAreas(ObjectGeometry(current_, coordSys_));
      if (!usable.ok()) {
        PostError(1, kMsgObjectRefused, nullptr, nullptr);
        continue;
      }
      // The first usable object gives the result its row id and style. It is duplicated because
      // current_ is freed at the next row, before the group is flushed.
      if (groupObjectCount_ == 0) {
        groupFirstRow_ = rowId;
        FreeObject(&groupFirst_);
        groupFirst_ = DuplicateObject(current_);
      }
      op->add(usable.geometry);
      ++groupObjectCount_;
      if (eachRow_ && !FlushGroup(op.get(), rowId, current_)) {
        error_ = true;
        break;
      }
    }
    // A loop that ran to its end leaves the counter one past the last row, 5 for 4 rows. It is
    // brought back so that a monitor called during the last flush does not count a row that is not
    // there.
    rowCounter_ = std::min(rowCounter_, rowCount_);
    // No row with another key follows the last group, so the loop cannot flush it.
    if (!error_ && !eachRow_ && groupObjectCount_ > 0 && !FlushGroup(op.get(), groupFirstRow_, groupFirst_))
      error_ = true;
  } catch (const s2_geometryUserAbort &) {
    error_ = cancelled_ = true;
  } catch (const s2_geometryInvalidInput &e) {
    PostError(4, kMsgInvalidRegion, e.what(), nullptr);
    error_ = true;
  } catch (const s2_geometryException &) {
    error_ = true;
  } catch (int) {
    error_ = true;
  }
  if (!written_ && !error_ && !rows_->ProgramRunning()) PostError(1, NothingProducedMessageId(), nullptr, nullptr);
  FreeObject(&current_);
  return !error_;
}

int GeometryOperations::Run() {
  const bool ok = Step();
  // Finish is called after success and failure alike and is told which it was, and whether
  // anything was written.
  rows_->Finish(ok, written_);
  return ok && !cancelled_ ? 1 : 0;
}

// ---- Buffer -----------------------------------------------------------------------------------

BufferOperations::BufferOperations(GeometryOperationRows *rows, const BufferWidthBlock &params, int eachRow,
                                   const OperationProgress *progress)
    : GeometryOperations(rows, eachRow, 0, progress), params_(params) {
  double width = params_.width;
  // With a width list, row 1 supplies the first width, so an expression that cannot be evaluated
  // fails before the run starts. The base part is already constructed here, so its destructor
  // closes the rows when this constructor throws.
  if (params_.widthList && !rows_->RowWidth(1, &width)) {
    PostError(4, kMsgBufferWidth, nullptr, nullptr);
    throw s2_geometryException("the buffer width cannot be evaluated");
  }
  params_.width = width;
  IntRect none{0, 0, 0, 0};
  // A width of 0 is replaced by 1 only to make the widget; TestObject sets the real width before
  // each object is added.
  widget_ = MakeBufferWidget(coordSys_, width == 0 ? 1 : width, params_.units, params_.distanceType,
                             params_.resolution, &none);
  if (!widget_) throw s2_geometryException("no buffer widget for this distance type");
}

bool BufferOperations::TestObject(ObjectRecord *object, std::int32_t row, bool *skip, bool *noData) {
  *skip = *noData = false;
  double width = params_.width;
  if (params_.widthList && !rows_->RowWidth(row, &width)) {
    PostError(4, kMsgBufferWidth, nullptr, nullptr);
    return true;
  }
  if (object->type == kObjFrame) {
    PostError(4, kMsgFrameNotBuffered, nullptr, nullptr);
    return true;
  }
  // Only an area has something to give at width 0; a point or line there ends the run.
  if (width == 0 && !IsAreaObject(object->type)) {
    PostError(4, kMsgBufferWidth, nullptr, nullptr);
    return true;
  }
  // The Buffer from MakeOperation works with this same widget, so the width set here is meant for
  // the object that Step adds next.
  if (!SetBufferWidgetWidth(widget_.get(), coordSys_, width, params_.units, params_.distanceType,
                            params_.resolution, &object->mbr)) {
    PostError(4, kMsgBufferWidth, nullptr, nullptr);
    return true;
  }
  if (groupObjectCount_ == 0) groupResultKind_ = object->type;
  return false;
}

std::unique_ptr<IAggregatedOperation> BufferOperations::MakeOperation() {
  return std::make_unique<Buffer>(widget_.get(), false);
}

std::unique_ptr<ProgressMonitor> BufferOperations::MakeProgressMonitor() {
  return std::make_unique<OpsProgressMonitor>(progress_, this);
}

bool BufferOperations::StoreResult(ObjectHandle *object, std::uint32_t rowId, const ObjectRecord *source) {
  // The source's centroid is carried over only when one region makes one region. This must precede
  // the base call, which frees the object once it is stored.
  if (eachRow_ && *object && source && source->type == kObjRegion && (*object)->type == kObjRegion) {
    IntPoint c;
    if (GetObjectCentroid(source, &c)) SetObjectCentroid(*object, &c, 1);
  }
  return GeometryOperations::StoreResult(object, rowId, source);
}

// ---- Combine ----------------------------------------------------------------------------------

CombineOperations::CombineOperations(GeometryOperationRows *rows, int eachRow, int replace,
                                     const OperationProgress *progress)
    : GeometryOperations(rows, eachRow, replace, progress) {}

bool CombineOperations::TestObject(ObjectRecord *object, std::int32_t, bool *skip, bool *noData) {
  *skip = *noData = false;
  const int t = object->type;
  if (CanConvertToPoly(t) || t == kObjPoint || t == kObjMultipoint || t == kObjCollection) return false;
  PostError(4, kMsgCombineType, nullptr, nullptr);
  return true;
}

std::unique_ptr<IAggregatedOperation> CombineOperations::MakeOperation() {
  return std::make_unique<HeterogeneousCombine>(false, kInputAny, 50, 1000);
}

std::unique_ptr<ProgressMonitor> CombineOperations::MakeProgressMonitor() {
  return std::make_unique<CombineProgressMonitor>(progress_, this);
}

// ---- Entry ------------------------------------------------------------------------------------

int RunGeometryOperation(int op, GeometryOperationRows *rows, const BufferWidthBlock *params, int eachRow,
                         int replace, const OperationProgress *progress) {
  try {
    if (op == kOpBuffer) {
      if (!params) throw s2_geometryException("a buffer needs its parameters");
      // The operation object is local, so its destructor closes the rows both on the return and
      // when an exception passes to the handlers below.
      BufferOperations ops(rows, *params, eachRow, progress);
      return ops.Run();
    }
    if (op == kOpUnion) {
      CombineOperations ops(rows, eachRow, replace, progress);
      return ops.Run();
    }
    throw s2_geometryException();
  } catch (const s2_geometryException &) {
    return 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace cv
