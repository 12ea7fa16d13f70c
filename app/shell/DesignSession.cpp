/*
 * Keeps the design being edited together with the file it saves to, and converts its units for
 * display and assembly. Opening a source fills the session; saving and exporting take the current
 * outline from the caller and the name, units and kind from the session. Opening and saving both
 * work on a local design and replace the session's only after the file operation has succeeded.
 */
#include "app/shell/DesignSession.h"

#include <cmath>
#include <sstream>

#include "design/BarSource.h"
#include "design/DxfDrawing.h"
#include "design/SvgDrawing.h"
#include "tuning/GrainDirection.h"

bool OpenDesignSource(const std::string& file_name, DesignSession& session, std::vector<std::string>& notes,
                      std::string& error) {
  Design::BarDesign design;
  std::vector<Tuning::OutlinePoint> points;
  if (!Design::ReadBarSource(file_name, design, points, error)) return false;
  std::vector<std::string> said;
  const bool is_design = Design::BarSourceKindOf(file_name) == Design::BarSourceKind::kDesign;
  if (!is_design && Tuning::IsPhysical(design.units)) {
    said.push_back(file_name + ": the drawing has a unit but no material: the window shows the model's frequencies");
    // Changed before the design enters the session, so ExportDrawings, which reads this unit, also
    // writes in model units.
    design.units.length_unit = Tuning::LengthUnit::kModel;
  }
  // Only a note is made: the design keeps its own thickness, which a later save passes on to the
  // file.
  if (design.thickness != kWindowThickness) {
    std::ostringstream text;
    text << file_name << ": thickness " << design.thickness << "; the window analyses thickness " << kWindowThickness
         << " (tarnwick-solve the file's)";
    said.push_back(text.str());
  }
  session.design = std::move(design);
  // A drawing is not a design file, so saves go to the new design file and never over the drawing.
  session.save_file = is_design ? file_name : kNewDesignFile;
  // Read from session.design because the local has just been moved from.
  session.save_file_is_profile = is_design && session.design.is_profile;
  notes.insert(notes.end(), said.begin(), said.end());
  return true;
}

std::string SaveFileOf(const DesignSession& session, bool is_profile) {
  // The opened file is used only for its own kind. If a design opened as a profile is saved as the
  // other kind, it goes to kNewDesignFile and the profile's file stays as it was.
  if (is_profile == session.save_file_is_profile) return session.save_file;
  return is_profile ? kNewProfileFile : kNewDesignFile;
}

bool SaveDesign(DesignSession& session, const std::vector<Com::CVector2D>& outline, std::string& message) {
  Design::BarDesign saved = session.design;
  // The outline comes from the caller; all other fields are carried over from the session.
  saved.outline = outline;
  const std::string file = SaveFileOf(session, saved.is_profile);
  std::string error;
  if (!Design::WriteDesignFile(file, saved, error)) {
    message = "not saved: " + error;
    return false;
  }
  session.design = std::move(saved);
  std::ostringstream text;
  text << "saved " << outline.size() << " points to " << file;
  message = text.str();
  return true;
}

bool ExportDrawings(const DesignSession& session, const std::vector<Com::CVector2D>& outline, std::string& message) {
  const std::string file = SaveFileOf(session, session.design.is_profile);
  const std::string svg = Design::DrawingBeside(file, ".svg");
  const std::string dxf = Design::DrawingBeside(file, ".dxf");
  const Tuning::LengthUnit unit = session.design.units.length_unit;
  std::string error;
  // The DXF is attempted only once the SVG is written, so error belongs to the first of the two
  // that failed.
  if (!Design::WriteSvgFile(svg, outline, unit, session.design.name, error) ||
      !Design::WriteDxfFile(dxf, outline, unit, error)) {
    message = "not exported: " + error;
    return false;
  }
  message = "wrote " + svg + " and " + dxf;
  return true;
}

double DisplayHz(double model_hz, const Tuning::Units& units) {
  // Without physical units the model's figure is already the one to show; a non-finite one is
  // passed through unconverted.
  if (!Tuning::IsPhysical(units) || !std::isfinite(model_hz)) return model_hz;
  // The pipeline's frequency is sqrt(eigenvalue) times the model's factor.
  const double root = model_hz / Tuning::kModelFrequencyFactor;
  // Squaring undoes the root: a model_hz of twice the factor gives root 2 and eigenvalue 4.
  return Tuning::FrequencyOfEigenvalue(root * root, units);
}

void AssemblyMaterial(const Tuning::Units& units, double& lame_lambda, double& lame_mu, double& density) {
  Tuning::AssemblyLame(units, lame_lambda, lame_mu);
  density = Tuning::AssemblyDensity(units);
}

std::vector<double> AssemblyElasticity(const Tuning::Units& units, const std::vector<Com::CVector2D>& outline,
                                       bool is_profile) {
  double grain_x = 1.0, grain_y = 0.0;
  Tuning::GrainDirection(outline, grain_x, grain_y);
  Tuning::Elasticity d{};
  // An empty vector is the only sign of failure, so callers must test for it before indexing.
  if (!Tuning::AssemblyElasticity(units, grain_x, grain_y, d, is_profile)) return {};
  return std::vector<double>(d.begin(), d.end());
}
