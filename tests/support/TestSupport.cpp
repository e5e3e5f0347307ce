/*
 * Registers TextSink's catC: under its message name, so appended descriptions reach the sink.
 */
#include "TestSupport.h"

namespace cohort::test {

COHORT_DEFINE_CLASS(TextSink) { c.method<&TextSink::catC>("catC:"); }

} // namespace cohort::test
