/*
 * Holds one scripted reading in process-wide state, from which the getters copy. The gyroscope
 * switch is checked when a value is read, not when it is stored, so a reading set while the
 * gyroscope is off appears once it is turned on.
 */
#include "engine/device/MotionSensors.h"

namespace engine {

namespace {

// Main thread only, like the phone's sensor API.
struct State {
    bool gyroEnabled = false;
    float gyroInterval = 0;
    MotionReading reading;
};

State& S() {
    static State state;
    return state;
}

} // namespace

bool MotionSensors::GyroEnabled() {
    return S().gyroEnabled;
}
void MotionSensors::SetGyroEnabled(bool enabled) {
    S().gyroEnabled = enabled;
}
float MotionSensors::GyroUpdateInterval() {
    return S().gyroInterval;
}
void MotionSensors::SetGyroUpdateInterval(float seconds) {
    S().gyroInterval = seconds;
}

MotionVector MotionSensors::UserAcceleration() {
    return S().gyroEnabled ? S().reading.userAcceleration : MotionVector{};
}
MotionVector MotionSensors::Gravity() {
    return S().gyroEnabled ? S().reading.gravity : MotionVector{};
}
MotionVector MotionSensors::RotationRate() {
    return S().gyroEnabled ? S().reading.rotationRate : MotionVector{};
}
MotionVector MotionSensors::Acceleration() {
    return S().reading.acceleration;
}

void MotionSensors::SetReading(const MotionReading& reading) {
    S().reading = reading;
}
// Replacing the whole state also puts the update interval back to 0.
void MotionSensors::Reset() {
    S() = State{};
}

} // namespace engine
