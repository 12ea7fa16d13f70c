#ifndef TARNWICK_ANALYSIS_SOLID_ELEMENTTETP2_H
#define TARNWICK_ANALYSIS_SOLID_ELEMENTTETP2_H

// The 10-node (quadratic) tetrahedron with straight edges for an isotropic
// linear-elastic solid: shape functions, element stiffness, the exact
// (consistent) element mass and the HRZ-lumped mass.
// Linear tetrahedra lock in bending on a thin bar; this element does not.
//
// Node order: 0-3 the corners, 4-9 the midpoints of the edges
//   4: 01   5: 02   6: 03   7: 12   8: 13   9: 23
// which is the local edge order of the element arrays' edge numbering, so an
// element's edge numbers map onto nodes 4-9 in order.
//
// Everything works on fixed-size arrays supplied by the caller and allocates
// nothing, so it can run in the assembly loop on every drag step.

namespace Fem {
namespace Eqn {

constexpr int kTetP2CornerCount = 4;
constexpr int kTetP2EdgeCount = 6;
constexpr int kTetP2NodeCount = kTetP2CornerCount + kTetP2EdgeCount;
// Local corners of edge node 4 + e.
constexpr int kTetP2EdgeCorners[kTetP2EdgeCount][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

// ---- linear geometry ----
// Volume of the tetrahedron with corners p[4][3] and the constant gradients
// of its four barycentric coordinates (the linear shape functions), 4 by 3.
// The corners must be positively oriented: (p1-p0, p2-p0, p3-p0) right-handed.
// False, outputs unchanged, unless the volume is positive and finite and the
// gradients are finite (a flat, inverted or non-finite element).
bool TetLinearGradients(const double corners[4][3], double& volume, double bary_grad[4][3]);

// ---- shape functions ----
// The ten shape functions at barycentric coordinates bary[4] (summing to 1):
// corner a: L_a (2 L_a - 1); edge node (a, b): 4 L_a L_b.
void TetP2ShapeValues(const double bary[4], double shape[kTetP2NodeCount]);
// Their gradients at bary, 10 by 3, given the barycentric gradients of
// TetLinearGradients: corner a: (4 L_a - 1) grad L_a; edge node (a, b):
// 4 (L_a grad L_b + L_b grad L_a).
void TetP2ShapeGradients(const double bary[4], const double bary_grad[4][3], double shape_grad[kTetP2NodeCount][3]);

// ---- element matrices ----
// The element matrices of one 10-node tetrahedron.
struct CTetP2Matrices {
  double volume;
  // Stiffness, 10 x 10 node blocks of 3 x 3: stiffness[a][b] is block (a, b),
  // row-major, a the row node. Exactly symmetric: block (b, a) is the
  // transpose of block (a, b).
  double stiffness[kTetP2NodeCount][kTetP2NodeCount][9];
  // HRZ-lumped mass of each node, the same in each of the three directions
  // (the diagonal of the node's 3 x 3 mass block). Sums to rho * volume.
  double lumped_mass[kTetP2NodeCount];
  // Consistent mass: mass[a][b] = int rho N_a N_b dV, exactly; node block
  // (a, b) of the element mass matrix is mass[a][b] times the 3 x 3 identity.
  // Symmetric, positive definite, summing to rho * volume.
  double mass[kTetP2NodeCount][kTetP2NodeCount];
};

// Fills out for the tetrahedron with corners p[4][3] (edge nodes at the edge
// midpoints), Lame constants lambda, mu and density rho:
//   K_ab(i, j) = int lambda d_i N_a d_j N_b + mu d_j N_a d_i N_b
//                    + mu delta_ij (grad N_a . grad N_b) dV,
// integrated exactly (the integrand is quadratic), the consistent mass
// int rho N_a N_b dV (exactly) and the HRZ-lumped mass.
// False, out unchanged, when TetLinearGradients refuses the corners.
// elasticity, when given (ElasticMaterial.h: 36 doubles), replaces lambda and
// mu: K_ab(i, j) = int sum_kl C_ikjl d_k N_a d_l N_b dV, also exactly.
bool MakeTetP2Matrices(const double corners[4][3], double lambda, double mu, double rho, CTetP2Matrices& out,
                       const double* elasticity = nullptr);

// Copies the nrow x ncol node blocks of the stiffness starting at block
// (row0, col0) into emat in the dense element layout of the block matrices'
// Merge: block (i, k) at emat[(i*ncol + k)*9], row-major. emat holds
// nrow*ncol*9 doubles. With the node order above, (0, 4, 0, 4) is the
// corner-corner part, (0, 4, 4, 6) corner-edge, (4, 6, 0, 4) edge-corner and
// (4, 6, 4, 6) edge-edge.
void CopyTetP2StiffnessBlocks(const CTetP2Matrices& matrices, int row0, int nrow, int col0, int ncol, double* emat);

}  // namespace Eqn
}  // namespace Fem

#endif
