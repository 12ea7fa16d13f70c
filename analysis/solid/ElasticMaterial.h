#ifndef TARNWICK_ANALYSIS_SOLID_ELASTICMATERIAL_H
#define TARNWICK_ANALYSIS_SOLID_ELASTICMATERIAL_H

// The general (anisotropic) material of the solid elements: a 6 x 6
// constitutive matrix D, row-major, in the Voigt order of strains
// (e_xx, e_yy, e_zz, g_yz, g_xz, g_xy) with engineering shear strains, in the
// model's axes. Symmetric and positive definite (the caller's to ensure).
// The elements take it as `const double* elasticity` (36 doubles); nullptr
// keeps their isotropic Lame path.

namespace Fem {
namespace Eqn {

constexpr int kElasticityVoigt[3][3] = {{0, 5, 4}, {5, 1, 3}, {4, 3, 2}};

// One 3 x 3 node block (a, b) of the element stiffness from
// g(k, l) = int dN_a/dx_k dN_b/dx_l dV:
//   K_ab(i, j) = sum_kl C_ikjl g(k, l),  C_ikjl = D(voigt(i, k), voigt(j, l)),
// written row-major into block[9].
inline void ElasticStiffnessBlock(const double* elasticity, const double g[3][3], double block[9]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) {
        const double* row = elasticity + kElasticityVoigt[i][k] * 6;
        for (int l = 0; l < 3; ++l) sum += row[kElasticityVoigt[j][l]] * g[k][l];
      }
      block[i * 3 + j] = sum;
    }
}

}  // namespace Eqn
}  // namespace Fem

#endif
