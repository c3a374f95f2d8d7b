#pragma once

// Sine and cosine that come out the same to the last bit on every machine: the standard
// library's may differ there between library versions and between the variants it picks for
// a processor, and the effect lines' shapes must not.
namespace halvo::effects {

struct SineCosine {
    double sin;
    double cos;
};

// sin and cos of an angle in radians, |radians| up to 1e6, within 2e-16 of the true values:
// the angle reduced to within an eighth of a turn by a rounding to the nearest quarter turn,
// then polynomials, in additions and multiplications alone (the file is compiled without fused
// multiply-adds). Angles beyond 1e6 lose accuracy but still come out the same everywhere.
SineCosine steadySineCosine(double radians);

}  // namespace halvo::effects
