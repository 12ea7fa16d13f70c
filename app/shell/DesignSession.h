#ifndef TARNWICK_APP_SHELL_DESIGNSESSION_H
#define TARNWICK_APP_SHELL_DESIGNSESSION_H

#include <string>
#include <vector>

#include "com/Vector2D.h"
#include "design/DesignFile.h"

// The bar the window was opened with and where it is kept, without a display:
// the design file, drawing or outline text given at start, the file key 's'
// saves to and the drawings key 'e' writes, and the readout's hertz.
//
// Units. With a unit and a material (a design file's) the readout shows
// physical hertz by the tool's rule (Tuning::FrequencyOfEigenvalue), and the
// solid is assembled with the tool's material (the model's Young's modulus and
// density, the design's Poisson's ratio). A drawing or an outline text brings
// no material: the window then shows the model's numbers, and what it saves has
// no unit, so that the saved file solves to what the window showed.
//
// Thickness. The window analyses its own thickness (kWindowThickness); a
// design of another thickness is opened with a note saying so, and saved with
// its own thickness kept.

// The window's solid thickness, in outline units.
constexpr double kWindowThickness = 4.0;
// Where a bar that did not come from a design file is saved, in the working folder.
constexpr const char* kNewDesignFile = "bar.tarnwick.json";
// Where a profile is saved when the window was not opened with a profile design.
constexpr const char* kNewProfileFile = "profile.tarnwick.json";

struct DesignSession {
  Design::BarDesign design;  // as opened (the program's defaults without a file)
  std::string save_file = kNewDesignFile;
  // The mode of save_file's design: a plan outline or a profile. A shape of the
  // other mode is saved to that mode's new file (SaveFileOf), never over it.
  bool save_file_is_profile = false;
};

// The file a design of the given mode (design.is_profile) is saved to:
// session.save_file for the mode it was opened in, else kNewDesignFile or
// kNewProfileFile, so that switching modes and saving never replaces the opened
// design with the other mode's shape.
std::string SaveFileOf(const DesignSession& session, bool is_profile);

// Opens file_name (by its ending, Design::ReadBarSource) into session: a design
// file is saved back to itself, anything else to kNewDesignFile. notes gets the
// lines worth telling the user (a thickness the window does not analyse, a
// drawing's unit without a material). False, session untouched, with error the
// reader's one line.
bool OpenDesignSource(const std::string& file_name, DesignSession& session, std::vector<std::string>& notes,
                      std::string& error);

// Saves outline (the window's outline, points in order) into session's design
// and writes it to SaveFileOf(session, session.design.is_profile) (Design::WriteDesignFile: atomically, the
// previous version kept as *.bak, the opened file's other members kept).
// message says what was saved where, or what went wrong (then false, and the
// file and session's design are as they were).
bool SaveDesign(DesignSession& session, const std::vector<Com::CVector2D>& outline, std::string& message);

// Writes outline as SVG and DXF drawings beside the file SaveDesign would write
// (Design::DrawingBeside) in the design's unit. message names both files, or
// says which failed and why (then false).
bool ExportDrawings(const DesignSession& session, const std::vector<Com::CVector2D>& outline, std::string& message);

// A frequency of the window's analysis (model hertz, the pipeline's) in the
// design's units: unchanged for the model's units, physical hertz with a unit
// and a material. Not-a-number stays not-a-number.
double DisplayHz(double model_hz, const Tuning::Units& units);

// The assembly material of units (Tuning::AssemblyLame, AssemblyDensity).
void AssemblyMaterial(const Tuning::Units& units, double& lame_lambda, double& lame_mu, double& density);

// The general material a wood is assembled with (Tuning::AssemblyElasticity),
// its grain along the long axis of outline; is_profile: outline is a side
// profile (its thickness in the plane). Empty for an isotropic material or the
// model's units.
std::vector<double> AssemblyElasticity(const Tuning::Units& units, const std::vector<Com::CVector2D>& outline,
                                       bool is_profile = false);

#endif
