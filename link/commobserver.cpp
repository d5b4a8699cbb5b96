/*
 * Builds the image through the configuration by default; the header merely forward-declares that
 * class.
 */
#include "commobserver.h"

#include "config/configuration.h"

namespace arvel {

uint16_t CommObserver::buildImage(Configuration& config)
{
    return config.StructsToDatabase();
}

} // namespace arvel
