#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavolen {

/// The folder that holds the running program; empty when it cannot be found.
std::string program_folder();

/// Whether `folder` is the build folder or one inside it.
bool in_build_tree(std::string_view folder);

/// Folders searched for resource files (parameter sets, dialog templates, the web page), in
/// order: $TAVOLEN_RESOURCES alone when it is set; else the data folder of the tree the program
/// is installed in (../share/tavolen from its folder), for a library loaded into another
/// program (the Python module) share/tavolen beside the library (where a wheel puts it) and the
/// data folder of the prefix it was installed under, and, only
/// for code of the build tree, the source tree's resources. An installed program never reads the
/// source checkout's.
std::vector<std::string> resource_folders();

/// The folder of the message catalogues: ../share/locale from an installed program's folder (for
/// a library loaded into another program, share/locale beside it when there is one, else its
/// installed prefix's), the build folder's compiled catalogues for code of the build tree.
std::string locale_folder();

}  // namespace tavolen
