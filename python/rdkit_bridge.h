#pragma once

#include <Python.h>

#include <memory>

namespace RDKit {
class ROMol;
}

namespace tavolen::python {

/// The C++ molecule of an RDKit Python Mol: a copy of the object's own when RDKit's Boost.Python
/// wrapper hands it out, else one read from its binary pickle, so that no other thread's edit
/// reaches it. Null when the object is no Mol. Needs the GIL.
std::shared_ptr<const RDKit::ROMol> rdkit_molecule(PyObject* object);

}  // namespace tavolen::python
