// A typed file name is taken only as a plain name in the current folder.
#include "app/io/typed_name.h"

#include "engine/errors.h"

namespace veltran {

void checktypedname(const std::string& typed)
{
    if (typed.empty()) throw UserError("Please type a file name.");
    if (typed.find('/') != std::string::npos || typed.find('\\') != std::string::npos ||
        typed.find("..") != std::string::npos)
        throw UserError("\"" + typed + "\" is not a plain file name. Type a name without folders or \"..\"; the file "
                        "is written into the folder of the images.");
}

}  // namespace veltran
