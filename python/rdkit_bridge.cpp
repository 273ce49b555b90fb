#include "rdkit_bridge.h"

#include <GraphMol/ROMol.h>

#ifdef TAVOLEN_BOOST_PYTHON
#include <boost/python.hpp>
#endif

#include <string>

namespace tavolen::python {
namespace {

#ifdef TAVOLEN_BOOST_PYTHON
// RDKit's Python molecules and this module use the same RDKit build (one Debian package), so
// the wrapper's ROMol is this module's ROMol: Boost.Python's registry finds it in the object.
const RDKit::ROMol* wrapped_molecule(PyObject* object) {
  namespace bp = boost::python;
  bp::object handle{bp::handle<>(bp::borrowed(object))};
  bp::extract<const RDKit::ROMol*> molecule(handle);
  if (!molecule.check()) return nullptr;
  return molecule();
}
#else
const RDKit::ROMol* wrapped_molecule(PyObject*) {
  return nullptr;
}
#endif

// The binary pickle is RDKit's own exact copy, without the detour through a line notation.
std::shared_ptr<const RDKit::ROMol> pickled_molecule(PyObject* object) {
  PyObject* pickle = PyObject_CallMethod(object, "ToBinary", nullptr);
  if (pickle == nullptr) {
    PyErr_Clear();
    return nullptr;
  }
  char* bytes = nullptr;
  Py_ssize_t size = 0;
  std::shared_ptr<const RDKit::ROMol> molecule;
  if (PyBytes_AsStringAndSize(pickle, &bytes, &size) == 0) {
    molecule = std::make_shared<RDKit::ROMol>(std::string(bytes, static_cast<std::size_t>(size)));
  } else {
    PyErr_Clear();
  }
  Py_DECREF(pickle);
  return molecule;
}

}  // namespace

std::shared_ptr<const RDKit::ROMol> rdkit_molecule(PyObject* object) {
  // Copied while the GIL is held: another Python thread may edit the molecule while this one
  // is calculated without it.
  if (const RDKit::ROMol* molecule = wrapped_molecule(object)) {
    return std::make_shared<const RDKit::ROMol>(*molecule);
  }
  return pickled_molecule(object);
}

}  // namespace tavolen::python
