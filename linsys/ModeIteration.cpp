#include "linsys/ModeIteration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "linsys/LinearSystem.h"
#include "linsys/LinearSystemPreconditioner.h"
#include "linsys/LinearSystem_Sol.h"
#include "linsys/MassOperator.h"
#include "linsys/Preconditioner.h"
#include "linsys/SmallEigen.h"
#include "linsys/Solver.h"
#include "matvec/Vector_Blk.h"

namespace LsSol {

namespace {

// A change this far below the tolerance ends the iteration whatever the rate:
// even at q = 0.99 the steps to come would add less than the tolerance, and
// Ritz values that have settled only move by rounding noise, whose "rate" means
// nothing.
constexpr double kSettledFraction = 0.01;
// Attempts to replace a block vector that has become dependent on the others.
constexpr int kMaxRestarts = 3;
// Block steps in a row without halving a mode's change after which the mode
// has stagnated. Measured on the tool's bars (linear and quadratic, both
// preconditioners, 1 to 6 modes, thin and thick): every run converged within
// 13 steps and no mode went more than 8 steps without halving its change. A
// 200 x 0.5 sliver of quadratic tetrahedra, whose solves stop at their
// rounding floor, has its lowest estimate wander by 1e-7 relative from step
// 20 on and never settle.
constexpr unsigned kStagnationSteps = 20;

// Vector iv <- pseudo-random entries in [-1, 1), a fixed sequence per seed.
void FillPseudoRandom(LsSol::CLinearSystem& ls, int iv, unsigned seed) {
  unsigned long long state = 0x9E3779B97F4A7C15ull * (seed + 1);
  for (int iseg = 0; iseg < ls.SegmentCount(); ++iseg) {
    MatVec::CVector_Blk& x = ls.Vector(iv, iseg);
    for (int i = 0; i < x.Size(); ++i) {
      state ^= state << 13;  // xorshift64
      state ^= state >> 7;
      state ^= state << 17;
      x[i] = static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }
  }
}

// Whether start can start a block on ls's unknowns: one or more vectors, each
// of that length with finite entries.
bool IsUsableStartBlock(const std::vector<std::vector<double>>* start, long unknowns) {
  if (start == nullptr || start->empty()) return false;
  for (const std::vector<double>& v : *start) {
    if (static_cast<long>(v.size()) != unknowns) return false;
    for (double value : v)
      if (!std::isfinite(value)) return false;
  }
  return true;
}

// Vector iv <- values, segment after segment.
void LoadFlat(LsSol::CLinearSystem& ls, int iv, const std::vector<double>& values) {
  std::size_t at = 0;
  for (int iseg = 0; iseg < ls.SegmentCount(); ++iseg) {
    MatVec::CVector_Blk& x = ls.Vector(iv, iseg);
    for (int i = 0; i < x.Size(); ++i) x[i] = values[at++];
  }
}

// The deflation space of the iteration: orthonormal vectors, or with a mass B
// B-orthonormal ones with their images B q.
struct CDeflationSpace {
  LsSol::IMassOperator* mass = nullptr;
  std::vector<int> ids;
  std::vector<int> mass_ids;
  // Vector iv off the space, twice (the second pass removes what rounding
  // left of the first), each pass one block operation: x = x - Q (Q^T x), or
  // x = x - Q ((B Q)^T x).
  void ProjectOff(LsSol::CLinearSystem& ls, int iv) const {
    const std::vector<int>& against = mass == nullptr ? ids : mass_ids;
    for (int pass = 0; pass < 2; ++pass) ls.ProjectOutAlong(ids, against, iv);
  }
};

// Convergence record of one wanted mode.
struct CModeTrack {
  double value = 0.0;
  double change = 0.0;
  bool converged = false;
  // The smallest change so far that halved the one before it, and the steps
  // since (for the stagnation rule).
  double halved_change = INFINITY;
  unsigned steps_without_halving = 0;
  // Takes this step's value: converged when the change and the change still to
  // come (change * q / (1 - q) at the observed rate q) are within tolerance.
  void Update(double next, long step, double relative_change) {
    const double new_change = std::fabs(next - value);
    const double tolerance = relative_change * std::fabs(next);
    const double q = change > 0.0 ? new_change / change : 1.0;
    converged =
        step > 0 && (new_change <= kSettledFraction * tolerance ||
                     (step > 1 && new_change <= tolerance && q < 1.0 && new_change * q / (1.0 - q) <= tolerance));
    if (step > 0 && new_change < 0.5 * halved_change) {
      halved_change = new_change;
      steps_without_halving = 0;
    } else if (step > 0) {
      ++steps_without_halving;
    }
    value = next;
    change = new_change;
  }
  // Not converged, and its change has not halved for kStagnationSteps steps:
  // the estimate wanders at the noise the solves leave in it.
  bool Stagnates() const { return !converged && steps_without_halving >= kStagnationSteps; }
};

}  // namespace

namespace {

// FindLowestModes and its generalized form: mass null for the standard problem.
bool FindModes(LsSol::CLinearSystem& ls, LsSol::IMassOperator* mass, LsSol::CPreconditioner& prec,
               const std::vector<int>& deflation_ids, const std::vector<int>& deflation_mass_ids, double added_diagonal,
               int modes, int first_mode_id, const ModeIterationSettings& settings, ModeIterationResult& result,
               std::string& error) {
  // 1. Room: the block X, its images Y = A^-1 X, and the orthonormal deflation
  //    vectors; a block no larger than the space left to it.
  long unknowns = 0;
  for (int iseg = 0; iseg < ls.SegmentCount(); ++iseg) unknowns += ls.Segment(iseg).nblk * ls.Segment(iseg).len;
  const int p =
      static_cast<int>(std::min<long>(modes + kGuardVectors, unknowns - static_cast<long>(deflation_ids.size())));
  if (p < modes) {
    result.outcome = MODES_TOO_FEW_UNKNOWNS;
    error = "the mesh has only " + std::to_string(unknowns) + " unknowns";
    return false;
  }
  const int x0 = first_mode_id, y0 = first_mode_id + p;
  const int scratch = y0 + p;  // B times a block vector (generalized only)
  const int vectors_needed = mass != nullptr ? scratch + 1 : y0 + p;
  if (ls.GetTmpVectorCount() < static_cast<unsigned>(vectors_needed)) ls.ResizeTmpVectors(vectors_needed);
  CDeflationSpace rigid;
  rigid.mass = mass;
  for (size_t i = 0; i < deflation_ids.size(); ++i) {
    const int id = deflation_ids[i];
    rigid.ProjectOff(ls, id);
    double nn = 0.0;
    if (mass == nullptr) {
      nn = ls.Dot(id, id);
    } else {
      mass->MultiplyMass(id, deflation_mass_ids[i]);
      nn = ls.Dot(id, deflation_mass_ids[i]);  // (q, B q)
    }
    if (!(nn > 0.0) || !std::isfinite(nn)) {
      result.outcome = MODES_BAD_DEFLATION;
      error = "a deflation vector has no length";
      return false;
    }
    ls.Scale(1.0 / std::sqrt(nn), id);
    rigid.ids.push_back(id);
    if (mass != nullptr) {
      ls.Scale(1.0 / std::sqrt(nn), deflation_mass_ids[i]);
      rigid.mass_ids.push_back(deflation_mass_ids[i]);
    }
  }
  // The block starts outside the deflation space, where it is to stay (a
  // preconditioner that projects onto that complement could not reduce a part
  // of the right-hand side inside it).
  result.warm_started = IsUsableStartBlock(settings.start_block, unknowns);
  if (result.warm_started) {
    const int given = static_cast<int>(std::min<std::size_t>(settings.start_block->size(), p));
    for (int j = 0; j < given; ++j) LoadFlat(ls, x0 + j, (*settings.start_block)[j]);
    for (int j = given; j < p; ++j) FillPseudoRandom(ls, x0 + j, j);
  } else {
    ls.Copy(kIdUpdate, x0);
    for (int j = 1; j < p; ++j) FillPseudoRandom(ls, x0 + j, j);
  }
  for (int j = 0; j < p; ++j) rigid.ProjectOff(ls, x0 + j);

  // 2. Block steps.
  LsSol::CLinearSystemPreconditioner lsp(ls, prec);
  std::vector<CModeTrack> tracks(modes);
  std::vector<double> h(p * p), g(p * p), mu, s;
  std::vector<double> column(p);
  std::vector<int> block_ids(p), x_ids(p);
  for (int j = 0; j < p; ++j) {
    block_ids[j] = y0 + j;
    x_ids[j] = x0 + j;
  }
  // Checked before each solve: once the deadline has passed or the cancel
  // flag is set, says where the iteration stopped.
  const auto PastDeadline = [&](unsigned step) {
    const bool is_cancelled = settings.cancel != nullptr && settings.cancel->load();
    if (!is_cancelled && std::chrono::steady_clock::now() < settings.deadline) return false;
    int open = 0;
    while (open + 1 < modes && tracks[open].converged) ++open;
    error = "stopped in block step " + std::to_string(step + 1) + ", mode " + std::to_string(open + 1) +
            " not converged yet";
    result.out_of_time = true;
    return true;
  };
  for (unsigned step = 0; step < settings.max_steps; ++step) {
    ++result.block_steps;
    // 2a. Y = A^-1 X, kept out of the deflation space; a vector that lost its
    //     independence (its image has no part outside the others) restarts
    //     pseudo-random.
    bool independent = false;
    for (int attempt = 0; attempt <= kMaxRestarts && !independent; ++attempt) {
      if (PastDeadline(step)) return false;
      if (settings.exact_solves) {
        // Y = A^-1 X (A^-1 B X) by the factor, all of the block in one pass.
        for (int j = 0; j < p; ++j) {
          if (mass != nullptr) {
            mass->MultiplyMass(x0 + j, y0 + j);
          } else {
            ls.Copy(x0 + j, y0 + j);
          }
        }
        result.steps += p;
        if (!prec.ApplyPreconditionerBlock(ls, block_ids.data(), p)) {
          result.outcome = MODES_SOLVE_BROKE_DOWN;
          error = "the factor's solve failed";
          return false;
        }
      }
      for (int j = 0; j < p && !settings.exact_solves; ++j) {
        if (j > 0 && PastDeadline(step)) return false;
        if (mass != nullptr) {
          mass->MultiplyMass(x0 + j, kIdResidual);  // A y = B x
        } else {
          ls.Copy(x0 + j, kIdResidual);
        }
        double ratio = settings.solve.conv_ratio;
        unsigned max_iter = settings.solve.max_iter;
        LsSol::CPcgReport report;
        LsSol::RunPCG(ratio, max_iter, lsp, &report);
        ++result.steps;
        if (!LsSol::IsUsableSolve(report.outcome)) {
          result.outcome = MODES_SOLVE_BROKE_DOWN;
          error = "mode " + std::to_string(std::min(j, modes - 1) + 1) + ": the solve broke down";
          return false;
        }
        ls.Copy(kIdUpdate, y0 + j);
        rigid.ProjectOff(ls, y0 + j);
      }
      // 2b. Rayleigh-Ritz in span(Y): A Y = X, so h = Y^T X and g = Y^T Y;
      //     with a mass A Y = B X, so h = Y^T B X = (B Y)^T X and g = (B Y)^T Y.
      //     Each row of products in one pass (CLinearSystem::Dots), then made
      //     symmetric. (The exact solves left Y projected off the deflation
      //     space already: the projected factor's last step.)
      for (int i = 0; i < p; ++i) {
        const int left = mass == nullptr ? x0 + i : scratch;
        if (mass != nullptr) mass->MultiplyMass(y0 + i, scratch);
        ls.Dots(mass == nullptr ? block_ids : x_ids, left, &h[i * p]);  // (Y^T X) or ((B Y)^T X)
        ls.Dots(block_ids, mass == nullptr ? y0 + i : scratch, &g[i * p]);
      }
      for (int i = 0; i < p; ++i)
        for (int j = 0; j < i; ++j) {
          h[i * p + j] = h[j * p + i] = 0.5 * (h[i * p + j] + h[j * p + i]);
          g[i * p + j] = g[j * p + i] = 0.5 * (g[i * p + j] + g[j * p + i]);
        }
      independent = GeneralizedSymmetricEigen(p, h, g, mu, s);
      if (!independent) {
        for (int j = 0; j < p; ++j) {
          FillPseudoRandom(ls, x0 + j, 97 * (attempt + 1) + j);
          rigid.ProjectOff(ls, x0 + j);
        }
      }
    }
    if (!independent) {
      result.outcome = MODES_DEPENDENT_BLOCK;
      error = "the block of vectors cannot be kept independent";
      return false;
    }
    // 2c. X = Y S: the Ritz vectors, orthonormal (B-orthonormal), lowest first.
    for (int j = 0; j < p; ++j) {
      for (int i = 0; i < p; ++i) column[i] = s[i * p + j];
      ls.Scale(0.0, x0 + j);
      ls.AddCombination(block_ids, column.data(), x0 + j);
    }
    bool all_converged = true;
    for (int k = 0; k < modes; ++k) {
      tracks[k].Update(mu[k] - added_diagonal, step, settings.relative_change);  // lambda = (lambda + s) - s
      all_converged = all_converged && tracks[k].converged;
    }
    if (all_converged) {
      for (int k = 0; k < modes; ++k) result.eigenvalues.push_back(tracks[k].value);
      result.outcome = MODES_CONVERGED;
      return true;
    }
    for (int k = 0; k < modes; ++k) {
      if (!tracks[k].Stagnates()) continue;
      for (const CModeTrack& track : tracks) result.eigenvalues.push_back(track.value);
      result.outcome = MODES_STAGNATED;
      result.stagnated_mode = k;
      result.stagnated_change = tracks[k].change / std::fabs(tracks[k].value);
      char change[32];
      std::snprintf(change, sizeof change, "%.1e", result.stagnated_change);
      error = "mode " + std::to_string(k + 1) + ": the estimate stagnates (relative change " + change + ") after " +
              std::to_string(step + 1) + " block steps";
      return false;
    }
  }
  result.outcome = MODES_NOT_CONVERGED;
  int first_open = 0;
  while (tracks[first_open].converged) ++first_open;
  error = "mode " + std::to_string(first_open + 1) + ": no convergence in " + std::to_string(settings.max_steps) +
          " block steps";
  return false;
}

}  // namespace

bool FindLowestModes(LsSol::CLinearSystem& ls, LsSol::CPreconditioner& prec, const std::vector<int>& deflation_ids,
                     double added_diagonal, int modes, int first_mode_id, const ModeIterationSettings& settings,
                     ModeIterationResult& result, std::string& error) {
  return FindModes(ls, nullptr, prec, deflation_ids, {}, added_diagonal, modes, first_mode_id, settings, result, error);
}

bool FindLowestModes_Generalized(LsSol::CLinearSystem& ls, LsSol::IMassOperator& mass, LsSol::CPreconditioner& prec,
                                 const std::vector<int>& deflation_ids, const std::vector<int>& deflation_mass_ids,
                                 double added_diagonal, int modes, int first_mode_id,
                                 const ModeIterationSettings& settings, ModeIterationResult& result,
                                 std::string& error) {
  if (deflation_mass_ids.size() != deflation_ids.size()) {
    result.outcome = MODES_BAD_DEFLATION;
    error = "a deflation vector has no mass image";
    return false;
  }
  return FindModes(ls, &mass, prec, deflation_ids, deflation_mass_ids, added_diagonal, modes, first_mode_id, settings,
                   result, error);
}

}  // namespace LsSol
