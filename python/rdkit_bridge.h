#pragma once

#include <Python.h>

#include <memory>

namespace RDKit {
class ROMol;
}

namespace tavolen::python {

/// The C++ molecule of an RDKit Python Mol: the object's own when RDKit's Boost.Python wrapper
/// hands it out (valid while the object lives), else one read from its binary pickle. Null when
/// the object is no Mol. Needs the GIL.
std::shared_ptr<const RDKit::ROMol> rdkit_molecule(PyObject* object);

}  // namespace tavolen::python
