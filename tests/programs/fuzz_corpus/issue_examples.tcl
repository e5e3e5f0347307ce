# The holes issue 10 names, one or more per kind: every line must end as a
# Tcl error (or a plain answer), never as a crash.
set z globalZone
foreach script {
    {globalZone drop}
    {scratchZone drop}
    {probeLibrary drop}
    {defaultRandomGenerator drop}
    {Start drop}
    {[globalZone getComponentZone] drop}
    {globalZone dropAllocations: 1}
    {globalZone copyIVars: UniformDoubleDist}
    {globalZone alloc: -1}
    {globalZone allocIVars: List}
    {globalZone freeBlock: 0x10 blockSize: 8}
    {[ProbeMap createBegin: globalZone] addProbe: Start}
    {[List create: globalZone] addLast: nil}
    {set l [List create: globalZone]; $l addLast: Start; set i [$l begin: globalZone]; $l drop; $i next}
    {[Set createBegin: globalZone] xprint}
    {[OutputStream create: globalZone] catC: hello}
    {[InFile create: globalZone withName: /nonexistent/file] getChar: x}
    {Set free}
    {Set createBegin: globalZone}
    {Set copy}
    {set l [List create: globalZone]; $l atOffset: 3}
    {[TclObject alloc] copy}
    {[Array create: globalZone] setCount: 2147483647}
    {defaultRandomGenerator runup: 4294967295}
    {[TclInterp alloc] globalEval: {set x 1}}
    {bridgeTcl init}
    {InvalidArgument raiseEvent: {%s%s%s%n}}
    {InvalidArgument setMessageString: {%s%n}}
    {globalZone describeForEach: [OutputStream create: globalZone]}
} {
    catch $script
}
puts {cohort-fuzz: end of script}
