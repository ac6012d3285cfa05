/*
 * Forwards the match driver's static calls to the active stream and turns delivered frames into
 * periodic state reports.
 */
#include "match/frame_stream.h"

#include "match/match_driver.h"

namespace MTLS {

void FrameStream<void>::OnGameLoaded() {
    if (FrameStream* stream = instance()) stream->OnGameLoadedInternal();
}

bool FrameStream<void>::LoopControlEnter(std::int32_t i) {
    FrameStream* stream = instance();
    return stream != nullptr && stream->LoopControlEnterInternal(i);
}

bool FrameStream<void>::ExecuteFrame(std::int32_t i) {
    FrameStream* stream = instance();
    return stream != nullptr && stream->ExecuteFrameInternal(i);
}

void FrameStream<void>::ReportFrame(std::int32_t frame) {
    // Testing the interval first keeps 0 out of the modulo. With an interval of 30, frames 0, 30
    // and 60 report.
    if (reportInterval > 0 && frame % reportInterval == 0) OnGameReport(frame);
}

void FrameStream<void>::OnGameReport(std::int32_t frame) {
    GameManager::RecordFrameReport(frame);
}

void FrameStream<void>::VisitFields(engine::FieldVisitor& v) {
    v.Field("reportInterval", reportInterval);
}

}  // namespace MTLS
