#pragma once
// The rule that keeps the labels of one axis apart: walking the axis one way, a label is
// written only when it starts at least `hueco` units after the end of the last one written.
namespace kstr {

class HuecoEje {
public:
    explicit HuecoEje(double hueco) : hueco_(hueco) {}
    // True (and the label taken) when a label over desde..hasta, desde <= hasta, keeps the gap.
    bool Toma(double desde, double hasta) {
        if (desde < fin_ + hueco_) return false;
        fin_ = hasta;
        return true;
    }

private:
    double hueco_;
    double fin_ = -1e300;
};

}  // namespace kstr
