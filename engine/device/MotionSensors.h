#pragma once

// The device's motion sensors: the gyroscope's user acceleration, gravity and rotation rate (with
// its enable switch and update interval) and the accelerometer. A desktop has none, so every
// reading is zero there; tests script the readings.

namespace engine {

struct MotionVector {
    float x = 0, y = 0, z = 0;
};

struct MotionReading {
    MotionVector userAcceleration; // gyroscope
    MotionVector gravity;          // gyroscope
    MotionVector rotationRate;     // gyroscope
    MotionVector acceleration;     // accelerometer
};

class MotionSensors {
public:
    static bool GyroEnabled();
    static void SetGyroEnabled(bool enabled);
    static float GyroUpdateInterval();
    static void SetGyroUpdateInterval(float seconds);

    // The gyroscope's values read zero while it is off; the accelerometer always reads.
    static MotionVector UserAcceleration();
    static MotionVector Gravity();
    static MotionVector RotationRate();
    static MotionVector Acceleration();

    // Tests: the values the sensors read from now on (a desktop reads zero).
    static void SetReading(const MotionReading& reading);
    // Back to a device without motion: zero readings, gyroscope off.
    static void Reset();
};

} // namespace engine
