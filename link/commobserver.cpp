/*
 * Holds the default buildImage, since the header only forward-declares Configuration.
 */
#include "commobserver.h"

#include "model/configuration.h"

namespace arvel {

uint16_t CommObserver::buildImage(Configuration& config)
{
    return config.StructsToDatabase();
}

} // namespace arvel
