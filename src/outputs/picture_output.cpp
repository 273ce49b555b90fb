#include "outputs/picture_output.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#ifdef TAVOLEN_HAVE_RSVG
#include <cairo.h>
#include <dlfcn.h>
#include <librsvg/rsvg.h>
#endif

#include "outputs/depiction.h"
#include "outputs/html_page.h"
#include "outputs/picture_scale.h"
#include "outputs/summary.h"
#include "pictures/clar_picture.h"
#include "pictures/svg.h"
#include "report/output_file.h"
#include "report/results_report.h"
#include "structure/reading.h"
#include "textio/base64.h"
#include "textio/encoding.h"
#include "textio/translation.h"

namespace tavolen {
namespace {

constexpr std::size_t kMaxFileName = 80;
// Past this, a molecule has more orbital pictures than anyone reads, each of them crowded.
constexpr int kMaxPictureAtoms = 500;

// The classic report's records, each ended by a line feed.
class LineBuffer final : public Destination {
 public:
  void put_record(std::string_view record) override {
    text_.append(record);
    text_.push_back('\n');
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// A file's own name without its folder and extension names its molecule better than its path.
std::string name_of(const MoleculeJob& job, const Calculation& calculation) {
  if (job.name.empty()) return calculation.model.title;
  if (job.name == job.source) return std::filesystem::path(job.name).stem().string();
  return job.name;
}

// Replaces the old file whole, or leaves it as it was.
std::string write_file(const std::filesystem::path& path, const std::string& bytes) {
  return write_whole_file(path.string(), bytes);
}

std::string make_folder(const std::filesystem::path& path) {
  std::error_code code;
  std::filesystem::create_directories(path, code);
  if (code) return "cannot make folder '" + path.string() + "': " + code.message();
  return {};
}

// "homo.png" as "homo.svg".
std::string svg_name(const std::string& png_name) {
  const std::size_t dot = png_name.rfind('.');
  return (dot == std::string::npos ? png_name : png_name.substr(0, dot)) + ".svg";
}

// A PNG's size in pixels, from its header's IHDR chunk; 0 for bytes too short to be one.
std::uint32_t png_dimension(const std::string& png, std::size_t at) {
  if (png.size() < at + 4) return 0;
  std::uint32_t value = 0;
  for (std::size_t i = at; i < at + 4; ++i)
    value = value << 8 | static_cast<unsigned char>(png[i]);
  return value;
}

// An SVG document of one PNG, embedded as a data: URL, at its size in pixels.
std::string svg_of_png(const std::string& name, const std::string& png) {
  const std::string width = std::to_string(png_dimension(png, 16));
  const std::string height = std::to_string(png_dimension(png, 20));
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
         "width=\"" +
         width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height +
         "\">\n<title>" + pictures::xml_escaped(name) + "</title>\n<image width=\"" + width +
         "\" height=\"" + height + "\" href=\"data:image/png;base64," + base64(png) +
         "\"/>\n</svg>\n";
}

std::string write_images(const std::filesystem::path& folder, const MoleculePictures& pictures,
                         bool png) {
  if (std::string error = make_folder(folder); !error.empty()) return error;
  // A picture that fails leaves the others to be written; the first failure is told.
  std::string first_error;
  for (const pictures::NamedPicture& image : pictures.images) {
    std::string bytes = image.svg;
    std::string name = image.file_name;
    std::string error;
    if (png) {
      bytes = png_of_svg(image.svg, error);
      if (!error.empty()) error = image.file_name + ": " + error;
      name.replace(name.size() - 3, 3, "png");
    }
    if (error.empty()) error = write_file(folder / name, bytes);
    if (first_error.empty()) first_error = error;
  }
  // A picture drawn pixel by pixel is a PNG file under --png, and under --svg an SVG document
  // that holds it.
  for (const auto& [name, bytes] : pictures.png_files) {
    const std::string error = png ? write_file(folder / name, bytes)
                                  : write_file(folder / svg_name(name), svg_of_png(name, bytes));
    if (first_error.empty()) first_error = error;
  }
  return first_error;
}

}  // namespace

std::string classic_report_text(const Calculation& calculation) {
  LineBuffer buffer;
  write_results_report(buffer, input_of(calculation), report_results(calculation));
  return utf8_from_cp1252(buffer.text());
}

// The Clar structure's picture, where resonance theory found one.
void add_clar_picture(const pictures::PictureMolecule& molecule, const Calculation& calculation,
                      std::vector<pictures::NamedPicture>& images) {
  // Drawn beside the molecular diagram: not when a large molecule gets its frontier only.
  const auto& resonance = calculation.analysis.resonance;
  const bool full = std::any_of(images.begin(), images.end(),
                                [](const auto& image) { return image.file_name == "diagram.svg"; });
  if (!full || !resonance || !resonance->clar) return;
  const ClarStructure& clar = *resonance->clar;
  images.push_back(
      {"clar.svg", pictures::clar_svg(molecule, {clar.number, clar.sextets, clar.doubles})});
}

MoleculePictures draw_pictures(const MoleculeJob& job, const MoleculeOrigin& origin,
                               const Calculation& calculation, const PictureForms& forms) {
  MoleculePictures pictures;
  pictures.name = name_of(job, calculation);
  pictures.record = origin.record;
  if (forms.html && forms.several)
    pictures.index_cells =
        index_cells(ResultView{origin, &calculation}, calculation.model.warnings);
  if (calculation.model.matrix.order > kMaxPictureAtoms) {
    pictures.error = tr_message("pictures not drawn: %s pi atoms, more than %s",
                                calculation.model.matrix.order, kMaxPictureAtoms);
    return pictures;
  }
  try {
    const pictures::PictureMolecule molecule = picture_molecule(job, calculation);
    pictures.images = pictures_for_size(molecule, calculation.results, forms.all, pictures.warning);
    add_clar_picture(molecule, calculation, pictures.images);
  } catch (const StructureError& error) {
    pictures.error = tr_message("pictures not drawn: %s", error.message());
    return pictures;
  }
  if (forms.html) {
    PageParts parts{&origin, &calculation, &pictures.images, {}, classic_report_text(calculation)};
    append_summary(parts.summary, origin, calculation);
    pictures.html = html_page(parts);
  }
  return pictures;
}

std::optional<MoleculePictures> refused_pictures(const MoleculeJob& job,
                                                 const MoleculeOrigin& origin,
                                                 const PictureForms& forms,
                                                 const std::string& reason) {
  if (!forms.html || !forms.several) return std::nullopt;
  MoleculePictures pictures;
  pictures.name = job.name.empty()         ? job.source
                  : job.name == job.source ? std::filesystem::path(job.name).stem().string()
                                           : job.name;
  pictures.record = origin.record;
  pictures.index_cells = refused_index_cells(origin);
  pictures.refusal = reason;
  return pictures;
}

std::string safe_file_name(const std::string& name) {
  std::string safe;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    safe.push_back(c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F ? '_' : c);
  }
  while (!safe.empty() && safe.front() == '.')
    safe.erase(0, 1);
  safe.resize(utf8_prefix(safe, kMaxFileName).size());
  return safe.empty() ? "molecule" : safe;
}

#ifdef TAVOLEN_HAVE_RSVG
namespace {

// librsvg, and cairo with it, is loaded at the first PNG picture instead of at every start of
// the program: it and the libraries it pulls in (pango, harfbuzz, fontconfig, X11 and more)
// were a third of the start-up of a small calculation that draws nothing.
constexpr const char* kRsvgLibrary = "librsvg-2.so.2";

struct PngRoutines {
  decltype(&rsvg_handle_new_from_data) new_from_data = nullptr;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsic_size = nullptr;
  decltype(&rsvg_handle_render_document) render_document = nullptr;
  decltype(&g_error_free) error_free = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
  decltype(&g_log_set_default_handler) set_log_handler = nullptr;
  decltype(&cairo_image_surface_create) image_surface_create = nullptr;
  decltype(&cairo_create) create = nullptr;
  decltype(&cairo_surface_write_to_png_stream) write_to_png_stream = nullptr;
  decltype(&cairo_destroy) destroy = nullptr;
  decltype(&cairo_surface_destroy) surface_destroy = nullptr;
  decltype(&cairo_image_surface_create_for_data) surface_for_data = nullptr;
  decltype(&cairo_format_stride_for_width) stride_for_width = nullptr;
  std::string error;  // why PNG pictures cannot be drawn, or empty
};

template <typename Routine>
void bind(void* library, const char* symbol, Routine& routine, std::string& error) {
  void* address = error.empty() ? dlsym(library, symbol) : nullptr;
  if (address == nullptr && error.empty())
    error = std::string(kRsvgLibrary) + " has no '" + symbol + "'";
  routine = reinterpret_cast<Routine>(address);
}

PngRoutines load_png_routines() {
  PngRoutines routines;
  // cairo, glib and gobject come in as librsvg's own dependencies, where dlsym looks too. The
  // library stays loaded for the life of the process: the table points into it.
  void* library = dlopen(kRsvgLibrary, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    routines.error = std::string("PNG pictures need librsvg (Debian package librsvg2-2): ") +
                     (reason != nullptr ? reason : "it cannot be loaded");
    return routines;
  }
  std::string& error = routines.error;
  bind(library, "rsvg_handle_new_from_data", routines.new_from_data, error);
  bind(library, "rsvg_handle_get_intrinsic_size_in_pixels", routines.intrinsic_size, error);
  bind(library, "rsvg_handle_render_document", routines.render_document, error);
  bind(library, "g_error_free", routines.error_free, error);
  bind(library, "g_object_unref", routines.object_unref, error);
  bind(library, "g_log_set_default_handler", routines.set_log_handler, error);
  bind(library, "cairo_image_surface_create", routines.image_surface_create, error);
  bind(library, "cairo_create", routines.create, error);
  bind(library, "cairo_surface_write_to_png_stream", routines.write_to_png_stream, error);
  bind(library, "cairo_destroy", routines.destroy, error);
  bind(library, "cairo_surface_destroy", routines.surface_destroy, error);
  bind(library, "cairo_image_surface_create_for_data", routines.surface_for_data, error);
  bind(library, "cairo_format_stride_for_width", routines.stride_for_width, error);
  return routines;
}

// What librsvg and GLib said while the current thread drew a PNG: kept for its error message
// instead of written raw to standard error.
thread_local std::string library_said;

extern "C" void keep_library_message(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
  if (message != nullptr && library_said.empty()) library_said = message;
}

const PngRoutines& png_routines() {
  static const PngRoutines routines = [] {
    PngRoutines loaded = load_png_routines();
    if (loaded.error.empty()) loaded.set_log_handler(keep_library_message, nullptr);
    return loaded;
  }();
  return routines;
}

// The error of a PNG that failed, with what the library said about it.
std::string with_library_message(std::string error) {
  if (!library_said.empty() && error.find(library_said) == std::string::npos)
    error += " (" + library_said + ")";
  return error;
}

}  // namespace

std::string png_of_svg(const std::string& svg, std::string& error) {
  const PngRoutines& draw = png_routines();
  if (!draw.error.empty()) {
    error = draw.error;
    return {};
  }
  library_said.clear();
  GError* failure = nullptr;
  RsvgHandle* handle =
      draw.new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &failure);
  double width = 0;
  double height = 0;
  if (handle == nullptr || !draw.intrinsic_size(handle, &width, &height)) {
    error = with_library_message(failure != nullptr ? failure->message : "the picture has no size");
    if (failure != nullptr) draw.error_free(failure);
    if (handle != nullptr) draw.object_unref(handle);
    return {};
  }
  const double scale = png_scale(width, height);
  cairo_surface_t* surface =
      draw.image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(width * scale)),
                                static_cast<int>(std::ceil(height * scale)));
  cairo_t* cairo = draw.create(surface);
  const RsvgRectangle viewport{0, 0, width * scale, height * scale};
  if (!draw.render_document(handle, cairo, &viewport, &failure)) {
    error = failure != nullptr ? failure->message : "librsvg could not draw the picture";
    if (failure != nullptr) draw.error_free(failure);
  }
  std::string png;
  if (error.empty()) {
    const auto append = [](void* out, const unsigned char* data, unsigned length) {
      static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
      return CAIRO_STATUS_SUCCESS;
    };
    if (draw.write_to_png_stream(surface, append, &png) != CAIRO_STATUS_SUCCESS)
      error = "cairo could not encode the PNG";
  }
  draw.destroy(cairo);
  draw.surface_destroy(surface);
  draw.object_unref(handle);
  if (!error.empty()) error = with_library_message(std::move(error));
  return png;
}
std::string png_of_raster(const pictures::Raster& raster, std::string& error) {
  const PngRoutines& draw = png_routines();
  if (!draw.error.empty()) {
    error = draw.error;
    return {};
  }
  // The raster's rows are cairo's RGB24 rows as they stand when its stride is four bytes a pixel,
  // as it is for every width.
  const int stride = draw.stride_for_width(CAIRO_FORMAT_RGB24, raster.width);
  if (stride != 4 * raster.width ||
      raster.pixels.size() !=
          static_cast<std::size_t>(raster.width) * static_cast<std::size_t>(raster.height)) {
    error = "cairo cannot take a raster of " + std::to_string(raster.width) + " pixels a row";
    return {};
  }
  // cairo only reads the pixels to encode them.
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(raster.pixels.data()));
  cairo_surface_t* surface =
      draw.surface_for_data(data, CAIRO_FORMAT_RGB24, raster.width, raster.height, stride);
  std::string png;
  const auto append = [](void* out, const unsigned char* bytes, unsigned length) {
    static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(bytes), length);
    return CAIRO_STATUS_SUCCESS;
  };
  if (draw.write_to_png_stream(surface, append, &png) != CAIRO_STATUS_SUCCESS) {
    error = "cairo could not encode the PNG";
    png.clear();
  }
  draw.surface_destroy(surface);
  return png;
}
#else
std::string png_of_svg(const std::string&, std::string& error) {
  error = "this build has no PNG output (librsvg2-dev was not found)";
  return {};
}

std::string png_of_raster(const pictures::Raster&, std::string& error) {
  error = "this build has no PNG output (librsvg2-dev was not found)";
  return {};
}
#endif

std::string PictureWriter::unique_name(const std::string& name) {
  const std::string safe = safe_file_name(name);
  std::string unique = safe;
  for (int n = 2; !taken_.insert(unique).second; ++n)
    unique = safe + "-" + std::to_string(n);
  return unique;
}

// "37-NSC 12345.html": the record's number first, so that the pages of a file sort in its order
// and two records of one title differ; "index.html" is the index's own.
std::string PictureWriter::unique_page(const MoleculePictures& pictures) {
  const std::string base = safe_file_name(
      pictures.record > 0 ? std::to_string(pictures.record) + "-" + pictures.name : pictures.name);
  std::string page = base;
  for (int n = 2; page == "index" || !pages_taken_.insert(page).second; ++n)
    page = base + "-" + std::to_string(n);
  return page + ".html";
}

std::string PictureWriter::finish() {
  if (!forms_.html || !forms_.several || index_.empty()) return {};
  // A run of refused molecules only has written no page, nor made the folder.
  if (std::string error = make_folder(*forms_.html); !error.empty()) return error;
  return write_file(std::filesystem::path(*forms_.html) / "index.html", html_index_page(index_));
}

std::string PictureWriter::write(const MoleculePictures& pictures) {
  if (!pictures.refusal.empty()) {
    index_.push_back({{}, pictures.name, pictures.index_cells, true, pictures.refusal});
    return {};
  }
  if (!pictures.error.empty()) {
    if (forms_.html && forms_.several)
      index_.push_back(
          {{}, pictures.name, pictures.index_cells, false, pictures.error.translated()});
    return pictures.error.translated();
  }
  const std::string folder = forms_.several ? unique_name(pictures.name) : std::string();
  const auto place = [&](const std::string& root) {
    return folder.empty() ? std::filesystem::path(root) : std::filesystem::path(root) / folder;
  };
  // Every form is written whatever became of the others; the first failure is told.
  std::string error;
  const auto note = [&](std::string failure) {
    if (error.empty()) error = std::move(failure);
  };
  if (forms_.svg) note(write_images(place(*forms_.svg), pictures, false));
  if (forms_.png) note(write_images(place(*forms_.png), pictures, true));
  if (forms_.html && !forms_.several) note(write_file(*forms_.html, pictures.html));
  if (forms_.html && forms_.several) {
    std::string made = make_folder(*forms_.html);
    const std::string page = unique_page(pictures);
    if (made.empty()) index_.push_back({page, pictures.name, pictures.index_cells, false, {}});
    note(made.empty() ? write_file(std::filesystem::path(*forms_.html) / page, pictures.html)
                      : made);
  }
  return error;
}

}  // namespace tavolen
