#include "tuning/Orthotropic.h"

#include <cmath>
#include <utility>

namespace Tuning {

namespace {

// Voigt index of the symmetric pair (i, j).
constexpr int kVoigt[3][3] = {{0, 5, 4}, {5, 1, 3}, {4, 3, 2}};

bool PositiveFinite(double value) { return std::isfinite(value) && value > 0.0; }

}  // namespace

bool CheckOrthotropic(const OrthotropicConstants& c, std::string& error) {
  const std::pair<const char*, double> moduli[] = {{"E_L", c.e_l},   {"E_R", c.e_r},   {"E_T", c.e_t},
                                                   {"G_LR", c.g_lr}, {"G_LT", c.g_lt}, {"G_RT", c.g_rt}};
  for (const auto& modulus : moduli)
    if (!PositiveFinite(modulus.second)) {
      error = std::string("orthotropic material: ") + modulus.first + " must be a positive number";
      return false;
    }
  const std::pair<const char*, double> ratios[] = {{"nu_LR", c.nu_lr}, {"nu_LT", c.nu_lt}, {"nu_RT", c.nu_rt}};
  for (const auto& ratio : ratios)
    if (!std::isfinite(ratio.second)) {
      error = std::string("orthotropic material: ") + ratio.first + " must be a finite number";
      return false;
    }
  // The leading minors of the normal block of the compliance, in ratios.
  const char* fails = nullptr;
  if (!(c.nu_lr * c.nu_lr < c.e_l / c.e_r)) {
    fails = "nu_LR^2 must be below E_L/E_R";
  } else if (!(c.nu_lt * c.nu_lt < c.e_l / c.e_t)) {
    fails = "nu_LT^2 must be below E_L/E_T";
  } else if (!(c.nu_rt * c.nu_rt < c.e_r / c.e_t)) {
    fails = "nu_RT^2 must be below E_R/E_T";
  } else {
    const double nu_rl = c.nu_lr * c.e_r / c.e_l;
    const double nu_tl = c.nu_lt * c.e_t / c.e_l;
    const double nu_tr = c.nu_rt * c.e_t / c.e_r;
    const double det = 1.0 - c.nu_lr * nu_rl - c.nu_rt * nu_tr - c.nu_lt * nu_tl - 2.0 * c.nu_lr * c.nu_rt * nu_tl;
    if (!(det > 0.0)) fails = "1 - nu_LR nu_RL - nu_RT nu_TR - nu_LT nu_TL - 2 nu_LR nu_RT nu_TL must be positive";
  }
  if (fails != nullptr) {
    error = std::string("orthotropic material is not positive definite: ") + fails;
    return false;
  }
  return true;
}

bool OrthotropicElasticity(const OrthotropicConstants& c, Elasticity& d, std::string& error) {
  if (!CheckOrthotropic(c, error)) return false;
  // The normal block of the compliance, S_ij = -nu_ij / E_i, and its inverse
  // by cofactors.
  const double s[3][3] = {{1.0 / c.e_l, -c.nu_lr / c.e_l, -c.nu_lt / c.e_l},
                          {-c.nu_lr / c.e_l, 1.0 / c.e_r, -c.nu_rt / c.e_r},
                          {-c.nu_lt / c.e_l, -c.nu_rt / c.e_r, 1.0 / c.e_t}};
  double cof[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      cof[i][j] = s[i1][j1] * s[i2][j2] - s[i1][j2] * s[i2][j1];
    }
  const double det = s[0][0] * cof[0][0] + s[0][1] * cof[0][1] + s[0][2] * cof[0][2];
  Elasticity out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i * 6 + j] = cof[j][i] / det;
  // Symmetric by construction up to rounding: make it exactly so.
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) out[j * 6 + i] = out[i * 6 + j];
  out[3 * 6 + 3] = c.g_rt;
  out[4 * 6 + 4] = c.g_lt;
  out[5 * 6 + 5] = c.g_lr;
  d = out;
  return true;
}

Elasticity IsotropicElasticity(double lambda, double mu) {
  Elasticity d{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) d[i * 6 + j] = lambda;
    d[i * 6 + i] = lambda + 2.0 * mu;
    d[(i + 3) * 6 + (i + 3)] = mu;
  }
  return d;
}

Elasticity RotatedElasticity(const Elasticity& d, const double axes[3][3]) {
  // First rotate each index pair: T[a b -> i j] = Q_ai Q_bj, then
  // D'(ij, kl) = sum over (ab), (cd) of T(ab, ij) C_abcd T(cd, kl).
  double tensor[3][3][3][3];
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      for (int c = 0; c < 3; ++c)
        for (int e = 0; e < 3; ++e) tensor[a][b][c][e] = d[kVoigt[a][b] * 6 + kVoigt[c][e]];
  Elasticity out{};
  for (int i = 0; i < 3; ++i)
    for (int j = i; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = k; l < 3; ++l) {
          double sum = 0.0;
          for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
              const double qab = axes[a][i] * axes[b][j];
              if (qab == 0.0) continue;
              for (int c = 0; c < 3; ++c)
                for (int e = 0; e < 3; ++e) {
                  const double qce = axes[c][k] * axes[e][l];
                  if (qce == 0.0) continue;
                  sum += qab * qce * tensor[a][b][c][e];
                }
            }
          out[kVoigt[i][j] * 6 + kVoigt[k][l]] = sum;
        }
  return out;
}

void GrainAxes(double length_x, double length_y, Sawing sawing, double axes[3][3], bool thickness_in_plane) {
  const double along[3] = {length_x, length_y, 0.0};
  const double in_plane[3] = {-length_y, length_x, 0.0};  // z x length
  const double out_of_plane[3] = {0.0, 0.0, 1.0};         // length x in_plane
  // Right-handed (L, R, T): quarter-sawn R = thickness, T = L x R; flat-sawn
  // T = thickness, R = T x L. Plan view: thickness z, L x z = -in_plane.
  // Side profile: thickness in_plane, L x in_plane = z.
  const double* thickness = thickness_in_plane ? in_plane : out_of_plane;
  const double* width = thickness_in_plane ? out_of_plane : in_plane;
  const double turn = thickness_in_plane ? 1.0 : -1.0;  // L x thickness = turn * width
  for (int i = 0; i < 3; ++i) {
    axes[0][i] = along[i];
    if (sawing == Sawing::kQuarter) {
      axes[1][i] = thickness[i];
      axes[2][i] = turn * width[i] + 0.0;
    } else {
      axes[1][i] = -turn * width[i] + 0.0;
      axes[2][i] = thickness[i];
    }
  }
}

OrthotropicConstants ScaledModuli(const OrthotropicConstants& c, double factor) {
  OrthotropicConstants out = c;
  out.e_l *= factor;
  out.e_r *= factor;
  out.e_t *= factor;
  out.g_lr *= factor;
  out.g_lt *= factor;
  out.g_rt *= factor;
  return out;
}

}  // namespace Tuning
