# cohort-script-fuzz
set P {globalZone scratchZone internalZone bootstrapZone arguments probeLibrary defaultRandomGenerator defaultUniformIntegerDist defaultUniformUnsignedDist defaultUniformDoubleDist Start End Member Removed InvalidArgument WarningMessage nil Nil 0x0 }
proc K {args} {
  global P
  if {[catch {uplevel #0 $args} r]} return
  if {[string match *@0x* $r] && [llength $r] == 1} {lappend P $r}
}
proc o {i} { global P; lindex $P [expr {$i % [llength $P]}] }
proc c {cls i} {
  global P
  set m [lsearch -all -inline -glob $P ${cls}*@*]
  if {[llength $m]} {return [lindex $m [expr {$i % [llength $m]}]]}
  o $i
}
catch {K Create_byboth isSubclass: [o 303]}
catch {K [c EmptyProbeMap 421] removeRef: 1.5}
catch {K [c EmptyProbeMap 655] clone: globalZone}
catch {K Create_byboth name}
catch {K [c TclObject 3] perform: superClass with: [o 17]}
catch {K [c CreateBy_c 282] getObjectName}
catch {K [c ProbeMap 463] _setCreateByMessage_: setProbedClass: to: [o 283]}
catch {K [c ListShuffler_c 293] xprintid}
catch {K globalZone perform: getDefaultMember with: [o 789]}
catch {K [c ProgramModule_c 503] getClass}
catch {K [o 670] getTypeName}
catch {K Symbol_c doesNotRecognize: {}}
catch {K Customize_s getOwner}
catch {K [c ProbeLibrary 882] perform: name}
catch {K [c Map_c 899] setDisplayName: x:}
catch {K [c Object_s 208] xprint}
catch {K [c Probe 674] eventOccurredOn: [c CreateBy_c 517] via: scratchZone withProbeType: %p%p%p on: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx ofType: \$env\(HOME\) withData: 0x0}
catch {K [c TclObject 384] name}
catch {K [c Arguments_c 159] init}
catch {K Index_any isKindOfClassNamed: List@0x0x1}
catch {K [c ProbeLibrary 565] xfprintid}
catch {K [c ListShuffler_c 501] compare: Array_c}
catch {K [c Warning_c 884] customizeEnd}
catch {K CreateDrop_s alloc}
catch {K [c ProgramModule_c 740] copy}
catch {K [c CompleteVarMap 288] getZone}
catch {K [c Array_c 87] getReplaceOnly}
catch {K MT19937gen isClass}
catch {K Create_byboth perform: conformsTo: with: [o 417]}
catch {K [c String_c 205] compare: @0x0x10}
catch {K [c String_c 845] deepCopy}
catch {K CreateDrop_s deepCopy}
catch {K Symbol deepCopy}
catch {K ListIndex_mlinks deepen}
catch {K String_c getNextPhase}
catch {K Array_c hash}
catch {K [c CompleteVarMap 882] free}
catch {K TclBridgeList subclassResponsibility: mapAllocations:}
catch {K [c CohortObject 668] _setRecustomize_: [o 7]}
catch {K Object subclassResponsibility: methodFor:}
catch {K [c TT403gen 555] subclassResponsibility: respondsTo:}
catch {K DefaultProbeMap getOwner}
catch {K Probe superClass}
catch {K [c Index_any 928] prev}
catch {K ProgramModule_c isEqual: [o 780]}
catch {K TT775gen getOwner}
catch {K InvalidArgument _setCreateByCopy_}
catch {K [c EventType_c 844] _setCreateByCopy_}
catch {K [c PermutedIndex_c 350] subclassResponsibility: xprintid}
catch {K [o 969] getSuperclass}
catch {K Error_c init}
catch {K [c CreateDrop_s 540] isClass}
catch {K Create_bysend copy}
catch {K [c Index_any 219] addRef: 0x0 withArgument: 0x10}
catch {K ListIndex_any perform: getOwner with: defaultRandomGenerator with: [c Permutation_c 938]}
catch {K [c Collection_any 648] _setCreateByCopy_}
catch {K [c ProgramModule_c 406] notImplemented: free}
catch {K Set_c isSubclass: [o 257]}
catch {K [c SetIndex_c 434] copy}
catch {K Map setTypeImplemented: [o 47]}
catch {K MessageProbe getNextPhase}
catch {K Array_c self}
catch {K InFile respondsTo: removeRef:}
catch {K [c OrderedSetIndex_c 325] getType}
catch {K CreateDrop isKindOf: [o 198]}
catch {K [c Warning_c 265] copy}
catch {K CompleteVarMap shallowCopy}
catch {K [c UniformIntegerDist 710] xfprint}
catch {K [c CreateDrop 482] isKindOf: MT19937gen}
catch {K [c Zone_c 351] getClass}
catch {K [c List_linked 33] xfprintid}
catch {K [c CreateDrop 505] getType}
catch {K [c UniformIntegerDist 269] perform: setOptionFunc: with: [o 951] with: [o 177] with: globalZone}
catch {K [c Type_c 624] subclassResponsibility: getTypeImplemented}
catch {K HashTable isKindOf: Nil}
catch {K [c Create_byboth 516] deepen}
catch {K OutputStream alloc}
catch {K Warning getClass}
catch {K PermutedIndex_c deepCopy}
catch {K [c Array_c 528] setDisplayName: 16}
catch {K CompleteProbeMap isEqual: [o 349]}
catch {K [c CohortObject 486] superClass}
catch {K [c TclObject 921] name}
catch {K [c ProgramModule_c 254] setDisplayName: \"}
catch {K [c PermutationItem_c 940] isKindOfClassNamed: Nil}
catch {K [c Warning_c 232] xfprint}
catch {K CompleteProbeMap notImplemented: getType}
catch {K CreateDrop_s notImplemented: getTypeImplemented}
catch {K [c ProbeMap 687] getProbedClass}
catch {K [c List_mlinks 183] copy}
catch {K UniformIntegerDist copy}
catch {K ProbeMap getClass}
catch {K [c InFile 7] getIdName}
catch {K [c Set_c 182] hash}
catch {K CohortObject respondsTo: perform:with:with:}
catch {K [c DefaultProbeMap 731] getProbeForVariable: \$env\(HOME\)}
catch {K [c List_linked 781] isClass}
catch {K TclBridgeList alloc}
catch {K [c Set_c 329] free}
catch {K Map_c name}
catch {K [c Create_bycopy 640] perform: getClass with: [o 520]}
catch {K Create_bysend copy}
catch {K [c UniformIntegerDist 302] getIdName}
catch {K [c List_mlinks 194] _createIndex_: [c UniformUnsignedDist 478] forIndexSubclass: [c Zone 875]}
catch {K Customize_s customizeBeginEnd: globalZone}
catch {K [c OrderedSet_c 297] setDequeOnly: \}}
catch {K [c Zone_c 986] _setRecustomize_: ListIndex_mlinks}
catch {K [c EmptyProbeMap 679] getProbeForVariable: 0x0}
catch {K [c Map_c 163] forEach: perform:with:with:}
catch {K [c CompleteProbeMap 493] customizeEnd}
catch {K [c UniformDoubleDist 15] perform: parseKey:arg: with: defaultUniformUnsignedDist}
catch {K Symbol_c isEqual: [c Zone 385]}
catch {K [c InFile 930] unGetChar: 9223372036854775807}
catch {K Symbol getMethodFor: isClass}
catch {K [c Index_any 94] getIdName}
catch {K [c Collection_any 250] _setCreateByCopy_}
catch {K TT775gen getName}
catch {K [c Set_c 247] getClass}
catch {K [c InFile 586] respondsTo: _setCreateByMessage_:to:}
catch {K [c OrderedSetIndex_c 166] describeID: InvalidArgument}
catch {K ArrayIndex_c alloc}
catch {K [c Array_c 409] deleteAll}
catch {K CohortObject respondsTo: respondsTo:}
catch {K [c ArrayIndex_c 951] notImplemented: xfprintid}
catch {K Object_s perform: isKindOfClassNamed: with: [c TT775gen 485]}
catch {K globalZone isClass}
catch {K [c UniformDist_s 356] superClass}
catch {K [o 807] probeAsInt: internalZone}
catch {K [o 119] copy}
catch {K Error isKindOf: globalZone}
catch {K [c Permutation_c 115] free}
catch {K [c UniformIntegerDist 232] drop}
catch {K [c OrderedSetIndex_c 626] removeRef: 0x10}
catch {K TclInterp doesNotRecognize: customizeEnd}
catch {K [c Array_c 240] copy}
catch {K [c UniformDoubleDist 346] xfprintid}
catch {K [c TT775gen 641] getInitialSeed}
catch {K TT800gen getNextPhase}
catch {K Symbol_c create: UniformDoubleDist}
catch {K ComponentZone_c perform: mapAllocations:}
catch {K CompleteProbeMap perform: isSubclass: with: [o 997]}
catch {K [c UniformDoubleDist 534] getDoubleMax}
catch {K Zone_c name}
catch {K [o 987] deepCopy}
catch {K PermutationItem_c customizeBeginEnd: @0x0x10}
catch {K TT775gen setTypeImplemented: 65536}
catch {K Type_c free}
catch {K [c TT800gen 533] setStateFromSeed: 99999999999999999999999}
catch {K [c Array_c 415] respondsTo: [c ProbeLibrary 891]}
catch {K TclBridgeList methodFor: isClass}
puts {cohort-fuzz: end of script}
