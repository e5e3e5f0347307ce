/*
 * Implements uniform integer, unsigned and double distributions on a shared base, UniformDist_s,
 * that holds one generator. A generator is attached once, by setGenerator: or, for split
 * generators, by setGenerator:setVirtualGenerator:. acceptGenerator then sorts it into a
 * GeneratorKind, so draws call MT19937gen or TGFSRgen directly or go by message. Setting a range
 * stores min and max, restarts currentCount and, through rangeChanged, checks the span against
 * generatorMax and computes a rejection bound. State is saved to and restored from a flat byte
 * record whose shared header putCommon and restoreCommon handle, and the create class methods run
 * createBegin, the setters and createEnd in that order.
 */
#include "random/Distributions.h"

#include <cmath>
#include <cstdio>

#include "random/random.h"

namespace cohort {

// Registers UniformDist_s with the toolkit. Each selector string, colons included, is bound to the
// member of matching name, and the methods are grouped under creating, setting and using_ in turn.
COHORT_DEFINE_CLASS(UniformDist_s) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    c.classMethod<&UniformDist_s::create_setGenerator>("create:setGenerator:");
    c.classMethod<&UniformDist_s::create_setGenerator_setVirtualGenerator>(
        "create:setGenerator:setVirtualGenerator:");
    c.creating();
    c.method<&UniformDist_s::setGenerator>("setGenerator:");
    c.method<&UniformDist_s::setGenerator_setVirtualGenerator>("setGenerator:setVirtualGenerator:");
    c.method<&UniformDist_s::createEnd>("createEnd");
    c.setting();
    c.method<&UniformDist_s::reset>("reset");
    c.using_();
    c.method<&UniformDist_s::getGenerator>("getGenerator");
    c.method<&UniformDist_s::getVirtualGenerator>("getVirtualGenerator");
    c.method<&UniformDist_s::getOptionsInitialized>("getOptionsInitialized");
    c.method<&UniformDist_s::getCurrentCount>("getCurrentCount");
    c.method<&UniformDist_s::getStateSize>("getStateSize");
    c.method<&UniformDist_s::getName>("getName");
    c.method<&UniformDist_s::getMagic>("getMagic");
    c.ivar<&UniformDist_s::stateSize>("stateSize");
    c.ivar<&UniformDist_s::distMagic>("distMagic");
    c.ivar<&UniformDist_s::distName>("distName");
    c.ivar<&UniformDist_s::randomGenerator>("randomGenerator");
    c.ivar<&UniformDist_s::generatorMax>("generatorMax");
    c.ivar<&UniformDist_s::useSplitGenerator>("useSplitGenerator");
    c.ivar<&UniformDist_s::virtualGenerator>("virtualGenerator");
    c.ivar<&UniformDist_s::optionsInitialized>("optionsInitialized");
    c.ivar<&UniformDist_s::currentCount>("currentCount");
}

// The three create variants registered here match the class methods defined further down.
// rangeMagic, which fixCutoff fills, is not registered as an ivar, so probes show uRange and
// uCutoff but not it.
COHORT_DEFINE_CLASS(UniformIntegerDist) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    using D = UniformIntegerDist;
    c.classMethod<&D::createWithDefaults>("createWithDefaults:");
    c.classMethod<&D::create_setGenerator_setIntegerMin_setMax>(
        "create:setGenerator:setIntegerMin:setMax:");
    c.classMethod<&D::create_setGenerator_setVirtualGenerator_setIntegerMin_setMax>(
        "create:setGenerator:setVirtualGenerator:setIntegerMin:setMax:");
    c.setting();
    c.method<&D::setIntegerMin_setMax>("setIntegerMin:setMax:");
    c.using_();
    c.method<&D::getIntegerSample>("getIntegerSample");
    c.method<&D::getIntegerWithMin_withMax>("getIntegerWithMin:withMax:");
    c.method<&D::getIntegerMin>("getIntegerMin");
    c.method<&D::getIntegerMax>("getIntegerMax");
    c.method<&D::putStateInto>("putStateInto:");
    c.method<&D::setStateFrom>("setStateFrom:");
    c.method<&D::describe>("describe:");
    c.ivar<&D::iMin>("iMin");
    c.ivar<&D::iMax>("iMax");
    c.ivar<&D::bSingular>("bSingular");
    c.ivar<&D::uRange>("uRange");
    c.ivar<&D::uCutoff>("uCutoff");
}

COHORT_DEFINE_CLASS(UniformUnsignedDist) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    using D = UniformUnsignedDist;
    c.classMethod<&D::createWithDefaults>("createWithDefaults:");
    c.classMethod<&D::create_setGenerator_setUnsignedMin_setMax>(
        "create:setGenerator:setUnsignedMin:setMax:");
    c.classMethod<&D::create_setGenerator_setVirtualGenerator_setUnsignedMin_setMax>(
        "create:setGenerator:setVirtualGenerator:setUnsignedMin:setMax:");
    c.setting();
    c.method<&D::setUnsignedMin_setMax>("setUnsignedMin:setMax:");
    c.using_();
    c.method<&D::getUnsignedSample>("getUnsignedSample");
    c.method<&D::getUnsignedWithMin_withMax>("getUnsignedWithMin:withMax:");
    c.method<&D::getUnsignedMin>("getUnsignedMin");
    c.method<&D::getUnsignedMax>("getUnsignedMax");
    c.method<&D::putStateInto>("putStateInto:");
    c.method<&D::setStateFrom>("setStateFrom:");
    c.method<&D::describe>("describe:");
    c.ivar<&D::uMin>("uMin");
    c.ivar<&D::uMax>("uMax");
    c.ivar<&D::bSingular>("bSingular");
    c.ivar<&D::uRange>("uRange");
    c.ivar<&D::uCutoff>("uCutoff");
}

COHORT_DEFINE_CLASS(UniformDoubleDist) {
    c.readOnlyIvars(); // toolkit state: probes show it, text cannot set it
    using D = UniformDoubleDist;
    c.classMethod<&D::createWithDefaults>("createWithDefaults:");
    c.classMethod<&D::create_setGenerator_setDoubleMin_setMax>(
        "create:setGenerator:setDoubleMin:setMax:");
    c.classMethod<&D::create_setGenerator_setVirtualGenerator_setDoubleMin_setMax>(
        "create:setGenerator:setVirtualGenerator:setDoubleMin:setMax:");
    c.setting();
    c.method<&D::setDoubleMin_setMax>("setDoubleMin:setMax:");
    c.using_();
    c.method<&D::getDoubleSample>("getDoubleSample");
    c.method<&D::getDoubleWithMin_withMax>("getDoubleWithMin:withMax:");
    c.method<&D::getDoubleMin>("getDoubleMin");
    c.method<&D::getDoubleMax>("getDoubleMax");
    c.method<&D::putStateInto>("putStateInto:");
    c.method<&D::setStateFrom>("setStateFrom:");
    c.method<&D::describe>("describe:");
    c.ivar<&D::doubleMin>("doubleMin");
    c.ivar<&D::doubleMax>("doubleMax");
    c.ivar<&D::bSingular>("bSingular");
    c.ivar<&D::doubleRange>("doubleRange");
}

// ---- The generator ------------------------------------------------------------------

namespace {

// Whether `generator` is a T whose class still draws with T's own methods
// (a subclass that redefines them by message is drawn from by message).
template <class T>
bool drawsDirectly(id generator) {
    // A generator of another class is never treated as T. For a T, both getUnsignedSample and
    // getDoubleSample must resolve to the same implementation as on T's own class record. If
    // either differs, the class redefines it, and draws must go by message so the redefinition is
    // honoured.
    if (!dynamic_cast<T*>(generator)) return false;
    Class* own = T::classRecord();
    return generator->methodFor(MSG("getUnsignedSample")) == own->lookup(MSG("getUnsignedSample")) &&
           generator->methodFor(MSG("getDoubleSample")) == own->lookup(MSG("getDoubleSample"));
}

// Converts a message result word back into a uint32_t; every number this file gets by message
// comes through here.
uint32_t wordResult(id word) { return fromWord<uint32_t>(word); }

// A generator's name for reports: its getName, else its class name.
const char* nameOfGenerator(id g) {
    // A null generator is reported as "nil" rather than being asked anything.
    if (!g) return "nil";
    // MT19937gen and TGFSRgen are asked directly. Other objects are asked getName by message only
    // if they answer it, and a null name falls through to reportName.
    if (auto* mt = dynamic_cast<MT19937gen*>(g)) return mt->getName();
    if (auto* tg = dynamic_cast<TGFSRgen*>(g)) return tg->getName();
    if (g->respondsTo(MSG("getName"))) {
        auto* name = reinterpret_cast<const char*>(g->perform(MSG("getName")));
        if (name) return name;
    }
    return g->reportName();
}

} // namespace

const char* UniformDist_s::generatorName() const { return nameOfGenerator(randomGenerator); }

// Yields 0 when there is no generator or it does not answer getMagic, so a record saved over such
// a generator stores 0 at offset 8.
uint32_t UniformDist_s::generatorMagic() const {
    id g = randomGenerator;
    if (!g) return 0;
    if (auto* mt = dynamic_cast<MT19937gen*>(g)) return mt->getMagic();
    if (auto* tg = dynamic_cast<TGFSRgen*>(g)) return tg->getMagic();
    if (g->respondsTo(MSG("getMagic"))) return wordResult(g->perform(MSG("getMagic")));
    return 0;
}

// Attaches the generator exactly once and picks how to draw from it. A generator counts as split
// when it answers advanceAll, and the split argument must agree with that in both directions. A
// null generator counts as non-split: the split path rejects it for that, and the non-split path
// rejects it for not answering getUnsignedSample and getUnsignedMax. Nothing is stored until every
// check has passed.
void UniformDist_s::acceptGenerator(id generator, bool split) {
    if (randomGenerator)
        RAISE(InvalidCombination, "%s: setting the generator more than once not allowed\n",
              distName);
    // The checks come before the generator is asked anything: a
    // non-generator would not answer getUnsignedMax.
    bool isSplit = generator && generator->respondsTo(MSG("advanceAll"));
    // The name is fetched up front only for the error messages below.
    const char* name = nameOfGenerator(generator);
    if (!split && isSplit)
        RAISE(InvalidCombination, "%s: wrong version of create: split generator %s detected\n",
              distName, name);
    if (split && !isSplit)
        RAISE(InvalidCombination, "%s: wrong version of create: non-split generator %s detected\n",
              distName, name);
    if (!split && (!generator || !generator->respondsTo(MSG("getUnsignedSample")) ||
                   !generator->respondsTo(MSG("getUnsignedMax"))))
        RAISE(InvalidCombination, "%s setGenerator: not a generator !!!\n", distName);

    // From here on randomGenerator is non-null, which rangeChanged and the second-attach check
    // test.
    randomGenerator = generator;
    generatorIdentity = liveIdentity(generator);
    useSplitGenerator = split;
    // Order matters. A split generator is always drawn by message with its virtual index, even if
    // it is also an MT19937gen or TGFSRgen. Only non-split generators whose draw methods are not
    // redefined get the direct kinds, and anything else is drawn by message.
    if (split) genKind = GeneratorKind::Split;
    else if (drawsDirectly<MT19937gen>(generator)) genKind = GeneratorKind::MT19937;
    else if (drawsDirectly<TGFSRgen>(generator)) genKind = GeneratorKind::TGFSR;
    else genKind = GeneratorKind::Message;
    // generatorMax is read once here. rangeChanged bounds every later range against it, so it must
    // be set before rangeChanged runs.
    generatorMax = wordResult(generator->perform(MSG("getUnsignedMax")));
    lastRange = 0;
}

// If a range was set before the generator, the rangeChanged call here checks that range against
// the new generator and computes its bound; the count restarts either way.
void UniformDist_s::setGenerator(id generator) {
    acceptGenerator(generator, false);
    currentCount = 0;
    rangeChanged();
}

// acceptGenerator runs first. If the virtual index is rejected below, the split generator is
// already stored and cannot be set again on this object. Example: a generator answering
// getNumGenerators with 4 allows vGen 0 to 3; vGen 4 raises, reporting 3 as the largest allowed.
void UniformDist_s::setGenerator_setVirtualGenerator(id generator, uint32_t vGen) {
    acceptGenerator(generator, true);
    // virtualGenerator starts as noVirtualGenerator, and any other value means an index was
    // already given.
    if (virtualGenerator != noVirtualGenerator)
        RAISE(InvalidCombination, "%s setVirtualGenerator: already set\n", distName);
    uint32_t count = wordResult(generator->perform(MSG("getNumGenerators")));
    if (vGen >= count)
        RAISE(InvalidCombination, "%s setVirtualGenerator: vGen=%d > generator allows (%d)\n",
              distName, static_cast<int>(vGen), static_cast<int>(count - 1));
    virtualGenerator = vGen;
    currentCount = 0;
    rangeChanged();
}

// Creation cannot end without a generator. A range is not required here, so getDoubleSample checks
// optionsInitialized itself.
id UniformDist_s::createEnd() {
    if (!randomGenerator)
        RAISE(InvalidCombination, "%s initialized without a generator!\n", distName);
    return CreateDrop::createEnd();
}

// Shared by every subclass: type picks the class created, and each subclass createWithDefaults
// routes through it after building its own generator.
id UniformDist_s::create_setGenerator(Class* type, id aZone, id generator) {
    auto* d = static_cast<UniformDist_s*>(CreateDrop_s::createBegin(type, aZone));
    d->setGenerator(generator);
    return d->createEnd();
}

id UniformDist_s::create_setGenerator_setVirtualGenerator(Class* type, id aZone, id generator,
                                                          uint32_t vGen) {
    auto* d = static_cast<UniformDist_s*>(CreateDrop_s::createBegin(type, aZone));
    d->setGenerator_setVirtualGenerator(generator, vGen);
    return d->createEnd();
}

// Despite the name, the two direct kinds call their generator's getUnsignedSample without a
// message. Split sends getUnsignedSample: with the virtual index as a word argument, and Message
// sends plain getUnsignedSample.
uint32_t UniformDist_s::drawWordByMessage() {
    switch (genKind) {
    case GeneratorKind::Split: {
        id word = randomGenerator->perform_with(MSG("getUnsignedSample:"),
                                                toWord(virtualGenerator));
        return wordResult(word);
    }
    case GeneratorKind::Message:
        return wordResult(randomGenerator->perform(MSG("getUnsignedSample")));
    case GeneratorKind::MT19937:
        return static_cast<MT19937gen*>(randomGenerator)->getUnsignedSample();
    case GeneratorKind::TGFSR:
        return static_cast<TGFSRgen*>(randomGenerator)->getUnsignedSample();
    // None is reached only if no generator was accepted, so it raises.
    case GeneratorKind::None:
        break;
    }
    RAISE(InvalidCombination, "%s initialized without a generator!\n", distName);
    return 0;
}

// Mirrors drawWordByMessage for doubles. The message kinds use performv because the result is a
// double, which is read back with asDouble.
double UniformDist_s::drawDouble() {
    switch (genKind) {
    case GeneratorKind::MT19937:
        return static_cast<MT19937gen*>(randomGenerator)->getDoubleSample();
    case GeneratorKind::TGFSR:
        return static_cast<TGFSRgen*>(randomGenerator)->getDoubleSample();
    case GeneratorKind::Split: {
        // The virtual index goes in a single argument typed 'I', carried in its u field.
        TypedValue arg = TypedValue::of('I');
        arg.v.u = virtualGenerator;
        return randomGenerator->performv(MSG("getDoubleSample:"), ArgFrame{&arg, 1}).asDouble();
    }
    case GeneratorKind::Message:
        return randomGenerator->performv(MSG("getDoubleSample"), ArgFrame{}).asDouble();
    case GeneratorKind::None:
        break;
    }
    RAISE(InvalidCombination, "%s initialized without a generator!\n", distName);
    return 0;
}

// The message reports generatorMax - 1, the largest span a range may have over this generator.
void UniformDist_s::rangeError(uint32_t span) const {
    RAISE(InvalidCombination,
          "%s: Requested random number with range %u, \nbut your generator only supports a "
          "range of %u \n",
          distName, span, generatorMax - 1);
    __builtin_unreachable();
}

// ---- Saved state ----------------------------------------------------------------

void UniformDist_s::putCommon(unsigned char* p) const {
    // Writes the header every distribution shares: magic at 0, stateSize at 4, generator magic at
    // 8, split flag at 12, virtual index at 16, optionsInitialized at 20 and the 64-bit count at
    // 48. Bytes 21 to 47 are left to the subclass, and zeroing stateSize bytes first makes every
    // unused byte 0. The buffer must hold stateSize bytes and reach at least offset 56.
    std::memset(p, 0, stateSize);
    rng::putU32(p + 0, distMagic);
    rng::putU32(p + 4, stateSize);
    rng::putU32(p + 8, generatorMagic());
    p[12] = useSplitGenerator;
    rng::putU32(p + 16, virtualGenerator);
    p[20] = optionsInitialized;
    rng::putU64(p + 48, currentCount);
}

// Accepts only a record whose magic and size match this object, so a record of another
// distribution class is refused before any field changes. A generator mismatch only prints the
// caller's warning, which must take one %s for distName. optionsInitialized and currentCount are
// restored in both cases.
void UniformDist_s::restoreCommon(const unsigned char* p, const char* warning) {
    uint32_t magic = rng::getU32(p + 0), size = rng::getU32(p + 4);
    if (magic != distMagic || size != stateSize)
        RAISE(InvalidCombination, "%u %s: you are passing bad data to setState!\n %u %u\n",
              distMagic, distName, magic, size);
    // The generator stays the distribution's own: a record saved over
    // another generator only brings its range and count.
    bool sameGenerator = rng::getU32(p + 8) == generatorMagic() &&
                         (p[12] != 0) == useSplitGenerator &&
                         rng::getU32(p + 16) == virtualGenerator;
    // Generator identity is judged by magic, split flag and virtual index together, so two
    // generators with equal magic count as the same.
    if (!sameGenerator) std::printf(warning, distName);
    optionsInitialized = p[20] != 0;
    currentCount = rng::getU64(p + 48);
}

// Writes the shared part of describe, one right-aligned line per field; each subclass appends its
// own fields after it.
void UniformDist_s::describeCommon(id s) const {
    rng::catf(s, " %s describe: outStream: \n", distName);
    rng::catf(s, "          distMagic = %24u\n", distMagic);
    rng::catf(s, "           distName = %24s\n", distName);
    rng::catf(s, "          stateSize = %24u\n", stateSize);
    rng::catf(s, "         *Generator = %24p\n", static_cast<void*>(randomGenerator));
    rng::catf(s, "            genName = %24s\n", generatorName());
    rng::catf(s, "       generatorMax = %24u\n", generatorMax);
    rng::catf(s, "  useSplitGenerator = %24d\n", useSplitGenerator);
    rng::catf(s, "   virtualGenerator = %24u\n", virtualGenerator);
    rng::catf(s, " optionsInitialized = %24d\n", optionsInitialized);
}

// ---- Integer and unsigned ranges ---------------------------------------------------

namespace {

// The rejection bound and remainder constant of a range of n values over a
// generator whose largest word is generatorMax.
void fixCutoff(uint32_t generatorMax, uint32_t n, uint32_t& cutoff, uint64_t& magic) {
    // The constant from modMagic is handed back through magic, and the callers keep it in
    // rangeMagic. The cutoff is generatorMax less fastMod of generatorMax by n. If fastMod gives
    // the remainder, generatorMax 10 and n 3 give 10 - 1 = 9, the largest multiple of 3 not above
    // 10.
    magic = rng::modMagic(n);
    cutoff = generatorMax - rng::fastMod(generatorMax, magic, n);
}

} // namespace

// distMagic and distName identify the record kind in saved state and in messages, and
// restoreCommon refuses a record whose magic differs. snprintf truncates the name to the buffer.
UniformIntegerDist::UniformIntegerDist() {
    distMagic = 2280102;
    std::snprintf(distName, sizeof distName, "%s", "UniformIntegerDist");
}

void UniformIntegerDist::rangeChanged() {
    // A range set before the generator is checked and bounded once it comes.
    if (!randomGenerator || !optionsInitialized || bSingular) return;
    // Subtracting as unsigned gives the exact span even when iMax - iMin would overflow int: iMin
    // -2000000000 and iMax 2000000000 give 4000000000. For iMin -2 and iMax 3, the span is 5 and
    // uRange is 6.
    uint32_t span = static_cast<uint32_t>(iMax) - static_cast<uint32_t>(iMin);
    // The generatorMax == 0 test is needed because generatorMax - 1 would wrap to the largest word
    // and let any span through. Since span is at most generatorMax - 1, uRange = span + 1 cannot
    // overflow.
    if (span > generatorMax - 1 || generatorMax == 0) rangeError(span);
    uRange = span + 1;
    fixCutoff(generatorMax, uRange, uCutoff, rangeMagic);
}

// Arguments may come in either order: setIntegerMin:5 setMax:1 stores iMin 1 and iMax 5. Equal
// values make the distribution singular, with uRange and uCutoff zeroed and no bound computed.
// Either way the count restarts, and rangeChanged checks the range now if a generator is attached,
// or later when one comes.
void UniformIntegerDist::setIntegerMin_setMax(int minValue, int maxValue) {
    if (minValue == maxValue) {
        bSingular = true;
        iMin = iMax = maxValue;
        uRange = uCutoff = 0;
    } else {
        bSingular = false;
        iMin = minValue < maxValue ? minValue : maxValue;
        iMax = minValue < maxValue ? maxValue : minValue;
    }
    optionsInitialized = true;
    currentCount = 0;
    rangeChanged();
}

// Raises with a hint naming both ways to give a range.
void UniformIntegerDist::notSet() const {
    RAISE(InvalidCombination, "%s: getIntegerSample: parameters have not been set\n"
          "> give a range with setIntegerMin:setMax: first, or draw with getIntegerWithMin:withMax:\n",
          distName);
    __builtin_unreachable();
}

// Builds its own TGFSRgen from TT403gen's class record in the same zone and attaches it as a
// non-split generator; the range is left unset.
id UniformIntegerDist::createWithDefaults(Class* type, id aZone) {
    id generator = TGFSRgen::createWithDefaults(TT403gen::classRecord(), aZone);
    return create_setGenerator(type, aZone, generator);
}

id UniformIntegerDist::create_setGenerator_setIntegerMin_setMax(Class* type, id aZone,
                                                                id generator, int minValue,
                                                                int maxValue) {
    // The generator goes in before the range so rangeChanged can bound the range at once. The
    // range call also restarts currentCount.
    auto* d = static_cast<UniformIntegerDist*>(CreateDrop_s::createBegin(type, aZone));
    d->setGenerator(generator);
    d->setIntegerMin_setMax(minValue, maxValue);
    return d->createEnd();
}

id UniformIntegerDist::create_setGenerator_setVirtualGenerator_setIntegerMin_setMax(
    Class* type, id aZone, id generator, uint32_t vGen, int minValue, int maxValue) {
    auto* d = static_cast<UniformIntegerDist*>(CreateDrop_s::createBegin(type, aZone));
    d->setGenerator_setVirtualGenerator(generator, vGen);
    d->setIntegerMin_setMax(minValue, maxValue);
    return d->createEnd();
}

// Integer fields follow the shared header at 24 to 40. iMin and iMax are stored as unsigned bit
// patterns and cast back on restore, so negative values survive.
void UniformIntegerDist::putStateInto(void* buffer) {
    if (!buffer) RAISE(InvalidArgument, "%s putStateInto: no buffer given\n", distName);
    auto* p = static_cast<unsigned char*>(buffer);
    putCommon(p);
    rng::putU32(p + 24, static_cast<uint32_t>(iMin));
    rng::putU32(p + 28, static_cast<uint32_t>(iMax));
    rng::putU32(p + 32, uRange);
    rng::putU32(p + 36, uCutoff);
    p[40] = bSingular;
}

// restoreCommon refuses a record of the wrong kind or size before any field of this class is read.
void UniformIntegerDist::setStateFrom(const void* buffer) {
    if (!buffer) RAISE(InvalidArgument, "%s setStateFrom: no buffer given\n", distName);
    auto* p = static_cast<const unsigned char*>(buffer);
    restoreCommon(p, "%s setState: Warning! Not using the same generator!\n");
    iMin = static_cast<int>(rng::getU32(p + 24));
    iMax = static_cast<int>(rng::getU32(p + 28));
    uRange = rng::getU32(p + 32);
    uCutoff = rng::getU32(p + 36);
    bSingular = p[40] != 0;
    // A record whose range is unset or singular skips this test. rangeChanged below then returns
    // early, so that record's saved uRange and uCutoff stay as read.
    if (optionsInitialized && !bSingular && iMin > iMax)
        RAISE(InvalidCombination, "%s setStateFrom: the saved range is inconsistent\n", distName);
    // The bound is always taken from this distribution's own generator: the
    // same as the saved one for a matching generator, and never a bound that
    // rejects every word.
    rangeChanged();
}

// Appends the integer fields after the shared block; currentCount is printed here rather than in
// describeCommon.
void UniformIntegerDist::describe(id s) {
    describeCommon(s);
    rng::catf(s, "               iMin = %24d\n", iMin);
    rng::catf(s, "               iMax = %24d\n", iMax);
    rng::catf(s, "             uRange = %24u\n", uRange);
    rng::catf(s, "            uCutoff = %24u\n", uCutoff);
    rng::catf(s, "          bSingular = %24d\n", bSingular);
    rng::catf(s, "       currentCount = %24llu\n", currentCount);
}

// Same role as the integer constructor, but with a different distMagic, so a saved integer record
// is refused here.
UniformUnsignedDist::UniformUnsignedDist() {
    distMagic = 2380102;
    std::snprintf(distName, sizeof distName, "%s", "UniformUnsignedDist");
}

void UniformUnsignedDist::rangeChanged() {
    if (!randomGenerator || !optionsInitialized || bSingular) return;
    // Unsigned values need no cast. With uMin 10 and uMax 4000000000 the span is 3999999990, which
    // only a generator with generatorMax above that accepts.
    uint32_t span = uMax - uMin;
    if (span > generatorMax - 1 || generatorMax == 0) rangeError(span);
    uRange = span + 1;
    fixCutoff(generatorMax, uRange, uCutoff, rangeMagic);
}

// Same rules as setIntegerMin:setMax:: order is free, equal values are singular, and the range is
// checked once a generator is present.
void UniformUnsignedDist::setUnsignedMin_setMax(uint32_t minValue, uint32_t maxValue) {
    if (minValue == maxValue) {
        bSingular = true;
        uMin = uMax = maxValue;
        uRange = uCutoff = 0;
    } else {
        bSingular = false;
        uMin = minValue < maxValue ? minValue : maxValue;
        uMax = minValue < maxValue ? maxValue : minValue;
    }
    optionsInitialized = true;
    currentCount = 0;
    rangeChanged();
}

void UniformUnsignedDist::notSet() const {
    RAISE(InvalidCombination, "%s: getUnsignedSample: parameters have not been set\n"
          "> give a range with setUnsignedMin:setMax: first, or draw with getUnsignedWithMin:withMax:\n",
          distName);
    __builtin_unreachable();
}

// Like the integer default, but the generator is built from TT775gen's class record.
id UniformUnsignedDist::createWithDefaults(Class* type, id aZone) {
    id generator = TGFSRgen::createWithDefaults(TT775gen::classRecord(), aZone);
    return create_setGenerator(type, aZone, generator);
}

id UniformUnsignedDist::create_setGenerator_setUnsignedMin_setMax(Class* type, id aZone,
                                                                  id generator, uint32_t minValue,
                                                                  uint32_t maxValue) {
    auto* d = static_cast<UniformUnsignedDist*>(CreateDrop_s::createBegin(type, aZone));
    d->setGenerator(generator);
    d->setUnsignedMin_setMax(minValue, maxValue);
    return d->createEnd();
}

id UniformUnsignedDist::create_setGenerator_setVirtualGenerator_setUnsignedMin_setMax(
    Class* type, id aZone, id generator, uint32_t vGen, uint32_t minValue, uint32_t maxValue) {
    auto* d = static_cast<UniformUnsignedDist*>(CreateDrop_s::createBegin(type, aZone));
    d->setGenerator_setVirtualGenerator(generator, vGen);
    d->setUnsignedMin_setMax(minValue, maxValue);
    return d->createEnd();
}

// Same layout as the integer record, with uMin and uMax stored directly.
void UniformUnsignedDist::putStateInto(void* buffer) {
    if (!buffer) RAISE(InvalidArgument, "%s putStateInto: no buffer given\n", distName);
    auto* p = static_cast<unsigned char*>(buffer);
    putCommon(p);
    rng::putU32(p + 24, uMin);
    rng::putU32(p + 28, uMax);
    rng::putU32(p + 32, uRange);
    rng::putU32(p + 36, uCutoff);
    p[40] = bSingular;
}

void UniformUnsignedDist::setStateFrom(const void* buffer) {
    if (!buffer) RAISE(InvalidArgument, "%s setStateFrom: no buffer given\n", distName);
    auto* p = static_cast<const unsigned char*>(buffer);
    restoreCommon(p, "%s setState: Warning! Not using the same generator\n");
    uMin = rng::getU32(p + 24);
    uMax = rng::getU32(p + 28);
    uRange = rng::getU32(p + 32);
    uCutoff = rng::getU32(p + 36);
    bSingular = p[40] != 0;
    if (optionsInitialized && !bSingular && uMin > uMax)
        RAISE(InvalidCombination, "%s setStateFrom: the saved range is inconsistent\n", distName);
    // Recomputes uRange and uCutoff from this object's generator, raising if the saved span is
    // wider than that generator allows.
    rangeChanged();
}

void UniformUnsignedDist::describe(id s) {
    describeCommon(s);
    rng::catf(s, "               uMin = %24u\n", uMin);
    rng::catf(s, "               uMax = %24u\n", uMax);
    rng::catf(s, "             uRange = %24u\n", uRange);
    rng::catf(s, "            uCutoff = %24u\n", uCutoff);
    rng::catf(s, "          bSingular = %24d\n", bSingular);
    rng::catf(s, "       currentCount = %24llu\n", currentCount);
}

// ---- Doubles ---------------------------------------------------------------------------

namespace {

// min + x * range can round up to max although x < 1; [min, max) holds.
double belowMax(double value, double minValue, double maxValue) {
    // nextafter(maxValue, minValue) is the largest double below maxValue. Example: min 1, max 2
    // and a draw of 1 - 2^-53 give 2 - 2^-53, which rounds to 2.0, so this returns 2 - 2^-52
    // instead.
    return value < maxValue ? value : std::nextafter(maxValue, minValue);
}

} // namespace

UniformDoubleDist::UniformDoubleDist() {
    distMagic = 2480102;
    std::snprintf(distName, sizeof distName, "%s", "UniformDoubleDist");
}

// Unlike the integer setters, no rangeChanged runs, so the range is not checked against
// generatorMax. doubleRange is stored for getDoubleSample. Equal bounds are singular with a range
// of 0, and reversed bounds are swapped.
void UniformDoubleDist::setDoubleMin_setMax(double minValue, double maxValue) {
    if (minValue == maxValue) {
        bSingular = true;
        doubleMin = doubleMax = minValue;
        doubleRange = 0;
    } else {
        bSingular = false;
        doubleMin = minValue < maxValue ? minValue : maxValue;
        doubleMax = minValue < maxValue ? maxValue : minValue;
        doubleRange = doubleMax - doubleMin;
    }
    optionsInitialized = true;
    currentCount = 0;
}

// Needs a range set first. The count grows even for a singular range, which returns doubleMin
// without drawing from the generator.
double UniformDoubleDist::getDoubleSample() {
    if (!optionsInitialized)
        RAISE(InvalidCombination, "%s: getDoubleSample: parameters have not been set\n"
          "> give a range with setDoubleMin:setMax: first, or draw with getDoubleWithMin:withMax:\n",
          distName);
    ++currentCount;
    if (bSingular) return doubleMin;
    // Example: range [2, 6) and a draw of 0.25 give 2 + 4 * 0.25 = 3.
    return belowMax(doubleMin + doubleRange * drawDouble(), doubleMin, doubleMax);
}

// Needs no stored range and leaves the stored one unchanged, but still counts every call. Equal
// bounds return that value without a draw, and reversed bounds are swapped, so (5, 1) samples [1,
// 5).
double UniformDoubleDist::getDoubleWithMin_withMax(double minValue, double maxValue) {
    ++currentCount;
    if (minValue == maxValue) return minValue;
    if (minValue > maxValue) {
        double t = minValue;
        minValue = maxValue;
        maxValue = t;
    }
    return belowMax(minValue + drawDouble() * (maxValue - minValue), minValue, maxValue);
}

// Like the other defaults, but the generator is built from TT800gen's class record.
id UniformDoubleDist::createWithDefaults(Class* type, id aZone) {
    id generator = TGFSRgen::createWithDefaults(TT800gen::classRecord(), aZone);
    return create_setGenerator(type, aZone, generator);
}

id UniformDoubleDist::create_setGenerator_setDoubleMin_setMax(Class* type, id aZone, id generator,
                                                              double minValue, double maxValue) {
    auto* d = static_cast<UniformDoubleDist*>(CreateDrop_s::createBegin(type, aZone));
    d->setGenerator(generator);
    d->setDoubleMin_setMax(minValue, maxValue);
    return d->createEnd();
}

id UniformDoubleDist::create_setGenerator_setVirtualGenerator_setDoubleMin_setMax(
    Class* type, id aZone, id generator, uint32_t vGen, double minValue, double maxValue) {
    auto* d = static_cast<UniformDoubleDist*>(CreateDrop_s::createBegin(type, aZone));
    d->setGenerator_setVirtualGenerator(generator, vGen);
    d->setDoubleMin_setMax(minValue, maxValue);
    return d->createEnd();
}

// bSingular goes at 21, inside the header's free bytes, and the three doubles go at 24, 32 and 40,
// ending where the count begins at 48.
void UniformDoubleDist::putStateInto(void* buffer) {
    if (!buffer) RAISE(InvalidArgument, "%s putStateInto: no buffer given\n", distName);
    auto* p = static_cast<unsigned char*>(buffer);
    putCommon(p);
    p[21] = bSingular;
    rng::putF64(p + 24, doubleRange);
    rng::putF64(p + 32, doubleMin);
    rng::putF64(p + 40, doubleMax);
}

// doubleRange is read as saved rather than recomputed from doubleMin and doubleMax.
void UniformDoubleDist::setStateFrom(const void* buffer) {
    if (!buffer) RAISE(InvalidArgument, "%s setStateFrom: no buffer given\n", distName);
    auto* p = static_cast<const unsigned char*>(buffer);
    restoreCommon(p, "%s setState: Warning! Not using the same generator!\n");
    bSingular = p[21] != 0;
    doubleRange = rng::getF64(p + 24);
    doubleMin = rng::getF64(p + 32);
    doubleMax = rng::getF64(p + 40);
}

// The doubles print in exponent form with 16 digits after the point.
void UniformDoubleDist::describe(id s) {
    describeCommon(s);
    rng::catf(s, "          doubleMin = %24.16e\n", doubleMin);
    rng::catf(s, "          doubleMax = %24.16e\n", doubleMax);
    rng::catf(s, "        doubleRange = %24.16e\n", doubleRange);
    rng::catf(s, "          bSingular = %24d\n", bSingular);
    rng::catf(s, "       currentCount = %24llu\n", currentCount);
}

} // namespace cohort
