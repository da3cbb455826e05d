// Skills of critters, tagged skills and the use of skills.
#pragma once

namespace drovane {

struct CritterProtoData;

void skill_set_defaults(CritterProtoData* data);
void skill_reset();

} // namespace drovane
