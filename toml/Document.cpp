#include "toml/Document.h"
