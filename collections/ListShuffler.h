// ListShuffler_c: shuffles any collection that answers atOffset: and
// atOffset:put: in place, with the Fisher-Yates method from the top, drawing
// from a uniform unsigned distribution. The draws come in a fixed order, so
// a fixed seed gives a fixed permutation.
#pragma once

#include "defobj/defobj.h"

namespace cohort {

class ListShuffler_c : public CreateDrop_s {
    COHORT_CLASS(ListShuffler_c, CreateDrop_s)

    // Anything answering getUnsignedWithMin:withMax:; sent by message.
    id uniformRandom = nullptr;
    uint64_t uniformIdentity = 0; // liveIdentity of uniformRandom when set
    const char* unusableReason() const override {
        if (uniformRandom && !isSameLiveObject(uniformRandom, uniformIdentity))
            return "draws from a distribution that was dropped";
        return Superclass::unusableReason();
    }

    static id create_setUniformRandom(Class* type, id aZone, id distribution);
    void setUniformRandom(id distribution);
    // Falls back on defaultUniformUnsignedDist.
    id createEnd() override;

    id shuffleWholeList(id collection);
    id shufflePartialList_Num(id collection, unsigned n);
};

} // namespace cohort
