/*
 * Builds three bars on each call, for tests that write a bar out and read it back. Other tests
 * take the first one by its index, so the millimetre bar must stay at the front.
 */
#include "SampleDesigns.h"

#include <cmath>

std::vector<SampleDesign> SampleDesigns() {
  std::vector<SampleDesign> samples;

  Design::BarDesign initial;
  initial.outline = {{-15, 0},  {-15, 50}, {-15, 100}, {-15, 150}, {-15, 200},
                     {15, 200}, {15, 150}, {15, 100},  {15, 50},   {15, 0}};
  initial.units.length_unit = Tuning::LengthUnit::kMillimetre;
  initial.material_preset = "aluminium";
  Tuning::MaterialPreset("aluminium", initial.units.material);
  initial.thickness = 20.0;
  initial.name = "initial bar";
  samples.push_back({"initial_mm", initial});

  Design::BarDesign metres;
  metres.units.length_unit = Tuning::LengthUnit::kMetre;
  metres.units.material = {200e9, 0.29, 7850.0};
  metres.thickness = 0.012;
  // Doubles near 1234 lie about 2.3e-13 apart, so x0 - 1e-17 below is x0 itself.
  const double x0 = 1234.5678901234567, y0 = -0.1;
  metres.outline = {{x0, y0},
                    {x0 + 0.1, y0 + 1.0 / 3.0 * 1e-3},
                    {x0 + 0.30000000000000004, y0 + 0.07},
                    {x0 + 1.0 / 7.0, y0 + 0.2 / 3.0},
                    {x0 - 1e-17, y0 + 0.0314159265358979}};
  samples.push_back({"steel_m", metres});

  Design::BarDesign wavy;
  for (int i = 0; i < 200; ++i) {
    const double t = 2.0 * 3.14159265358979323846 * i / 200.0;
    // The radius swings seven times round between 37 and 43, and x is then stretched threefold.
    const double r = 40.0 + 3.0 * std::sin(7.0 * t);
    wavy.outline.emplace_back(r * std::cos(t) * 3.0, r * std::sin(t));
  }
  samples.push_back({"wavy_model", wavy});
  return samples;
}
