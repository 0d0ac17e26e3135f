#pragma once

// What the platform client needs of the consent and fair-play gates: whether the consent state is
// known, whether the platform firm's service is consented (the advertising id's gate), and the
// automated-tapping block that stops scores and events. The program wires the gates' services in;
// until it does, consent is unknown (nothing is sent) and nothing is blocked.

namespace platform {

class IConsentState {
public:
    virtual ~IConsentState() = default;
    virtual bool IsConsentSet() const = 0;
    virtual bool IsConsentTavrix() const = 0;
};

class IFraudBlock {
public:
    virtual ~IFraudBlock() = default;
    virtual bool IsBlocked() const = 0;
};

class PlatformGates {
public:
    static void SetConsent(const IConsentState* consent) { _consent = consent; }
    static void SetFraudBlock(const IFraudBlock* fraud) { _fraud = fraud; }
    static bool IsConsentSet() { return _consent && _consent->IsConsentSet(); }
    static bool IsConsentTavrix() { return _consent && _consent->IsConsentTavrix(); }
    static bool IsFraudBlocked() { return _fraud && _fraud->IsBlocked(); }

private:
    static inline const IConsentState* _consent = nullptr;
    static inline const IFraudBlock* _fraud = nullptr;
};

} // namespace platform
