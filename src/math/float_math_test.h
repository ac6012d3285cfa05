// FloatMathTest: a development component that feeds seeded random inputs to the simulation's float
// trigonometry (GameMath) and logs every input and result as a decimal and as its byte pattern, so
// that the logs of two devices can be compared line by line.
#pragma once

#include <cstdint>
#include <string>

#include "engine/component.h"

class FloatMathTest : public engine::Component {
public:
    // Authored values.
    int randSeed = 0;
    /// Random inputs per list and lines per function; 0 or less logs only the header.
    int randCount = 1000;

    /// Runs the test once and writes the whole text as one information message to the log.
    void Start() override;
    /// Appends one run to the text: the header, then randCount lines for each of Sin, Cos, Tan,
    /// Asin, Acos, Atan and Atan2.
    void RunTest();
    /// Everything written so far.
    const std::string& text() const { return sb; }

    void VisitFields(engine::FieldVisitor& v) override;

private:
    std::string sb;
};

/// The tool's portable pseudo-random generator (SplitMix64): devices whose logs are compared draw
/// the same sequence whatever their platform.
class FloatMathTestRandom {
public:
    explicit FloatMathTestRandom(int seed)
        : state_(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed))) {}
    std::uint64_t Next();
    /// Uniform in [0, 1), 53 random bits.
    double NextDouble();
    /// Uniform in [0, count) for count > 0.
    int NextIndex(int count);

private:
    std::uint64_t state_;
};
