#include "support/shared_template_code.h"

SHELVORA_SHARED_TEMPLATE_CODE()
