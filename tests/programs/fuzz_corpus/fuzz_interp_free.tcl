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
catch {K [c PermutationItem_c 39] copy}
catch {K [c TT800gen 618] deepCopy}
catch {K [c Warning_c 944] shallowCopy}
catch {K [c Map_c 138] forEach: copy : defaultUniformIntegerDist : [o 581] : defaultUniformIntegerDist}
catch {K ProbeMap respondsTo: free}
catch {K [c ListIndex_mlinks 799] respondsTo: setIndexFromMemberLoc:}
catch {K [c Array_c 115] init}
catch {K [c ProbeLibrary 955] class}
catch {K OrderedSetIndex_c deepCopy}
catch {K [c SetIndex_c 485] findPrev: [o 313]}
catch {K [c DefaultProbeMap 443] methodFor: deepen}
catch {K [c EventType_c 565] getName}
catch {K [c ProbeMap 608] isKindOfClassNamed: été}
catch {K TclInterp alloc}
catch {K [c List_any 937] lispOutDeep: [o 224]}
catch {K Probe doesNotRecognize: copy}
catch {K [c CompleteProbeMap 798] dropProbeMap: [o 302]}
catch {K [c Object_s 198] copy}
catch {K [c String_c 574] isEqual: {}}
catch {K OrderedSetIndex_c free}
catch {K [c TGFSRgen 483] _setCreateByCopy_}
catch {K [c CompleteVarMap 791] getProbeForVariable: %}
catch {K ListIndex_any shallowCopy}
catch {K [c CreateBy_c 969] customizeBegin: [c Zone 429]}
catch {K [c Map_c 809] getIdName}
catch {K [c TGFSRgen 131] removeRef: 0x10}
catch {K [c ArrayIndex_c 11] isClass}
catch {K [c CreateDrop 974] getClass}
catch {K [c Create_byboth 687] createBegin: [c InFile 835]}
catch {K Warning free}
catch {K [c TGFSRgen 772] mapAllocations: 0x10}
catch {K [c DefaultProbeMap 333] shallowCopy}
catch {K Error copy}
catch {K UniformDist_s setTypeImplemented: @0x0x10}
catch {K [c ListIndex_linked 279] findPrev: globalZone}
catch {K [c CreateDrop_s 933] hash}
catch {K [c CreateDrop_s 846] superClass}
catch {K [c CreateDrop_s 822] notImplemented: _setRecustomize_:}
catch {K [c PermutationItem_c 849] shallowCopy}
catch {K [c Index_any 532] shallowCopy}
catch {K Create_bycopy getMethodFor: perform:with:}
catch {K defaultUniformIntegerDist init}
catch {K List_linked perform: respondsTo: with: [c PermutationItem_c 127]}
catch {K DefaultProbeMap getClass}
catch {K [c Error_c 407] getDisplayName}
catch {K [c TclInterp 780] evalFile: hello}
catch {K TclBridgeList doesNotRecognize: self}
catch {K ProgramModule_c doesNotRecognize: isEqual:}
catch {K CustomProbeMap alloc}
catch {K Probe respondsTo: compare:}
catch {K [c Create_bycopy 756] hash}
catch {K [c MT19937gen 17] setStateFrom: 0x0}
catch {K Collection_any superClass}
catch {K Zone perform: name}
catch {K UniformDoubleDist init}
catch {K MessageProbe deepen}
catch {K MapIndex_c getTypeImplemented}
catch {K [c Create_byboth 713] getIdName}
catch {K [c Symbol_c 838] init}
catch {K DefaultProbeMap self}
catch {K [c UniformUnsignedDist 363] getType}
catch {K [c Symbol_c 406] customizeCopy: -1}
catch {K Index_any respondsTo: getCollection}
catch {K InFile create: [o 491] withName: hello}
catch {K [c ComponentZone_c 937] deepen}
catch {K [c Array_c 325] mapAllocations: 0x10}
catch {K CompleteProbeMap isKindOfClassNamed: :}
catch {K [c ListIndex_linked 4] replace: globalZone}
catch {K [c Zone 809] perform: deepen}
catch {K [c Array_c 797] getDisplayName}
catch {K Object_s getSuperclass}
catch {K [c Probe 662] getIdName}
catch {K TT775gen getTypeImplemented}
catch {K ArrayIndex_c notImplemented: 0}
catch {K [c String_c 678] perform: perform:with:with: with: TT800gen with: [o 633] with: 2147483647}
catch {K [c Object_s 852] respondsTo: _setCreateByCopy_}
catch {K [c TclInterp 901] result}
catch {K [c Type_c 138] isKindOfClassNamed: %s%s%s%s%n}
catch {K [c Collection_any 911] allSameClass}
catch {K [c ComponentZone_c 18] isKindOf: 0x0}
catch {K ListIndex_linked getTypeImplemented}
catch {K [c OrderedSet_c 606] getCount}
catch {K [c OutputStream_c 172] isKindOf: 0x0}
catch {K [c Create_bysend 638] customizeBegin: [c OutputStream_c 642]}
catch {K [c Symbol_c 617] shallowCopy}
catch {K List_mlinks setTypeImplemented: [o 183]}
catch {K [c Collection_any 411] beginPermuted: [c Zone 826]}
catch {K DefaultProbeMap isSubclass: globalZone}
catch {K [c Type_c 294] perform: xprintid with: [o 940] with: [o 173] with: %99999999d}
catch {K CustomProbeMap notImplemented: perform:with:}
catch {K [c Permutation_c 51] free}
catch {K [c TT800gen 427] drop}
catch {K [c ProgramModule_c 613] subclassResponsibility: perform:with:with:}
catch {K [c ListShuffler_c 132] respondsTo: respondsTo:}
catch {K [c VarProbe 626] isKindOf: [o 585]}
catch {K [c List_any 753] free}
catch {K CohortObject getOwner}
catch {K ComponentZone_c doesNotRecognize: describeID:}
catch {K [c CohortObject 922] xfprint}
catch {K [c Customize_s 33] shallowCopy}
catch {K [c ListIndex_any 636] free}
catch {K [c SetIndex_c 766] compare: TclBridgeList}
catch {K [c OrderedSet_c 9] doesNotRecognize: free}
catch {K [c CustomProbeMap 492] deepen}
catch {K [c TclBridgeList 932] count}
catch {K [c CreateBy_c 201] perform: isClass with: [o 741] with: ListIndex_any with: Zone_c}
catch {K [c TT800gen 813] lengthOfSeedVector}
catch {K CohortObject isSubclass: [c Zone 211]}
catch {K [c UniformIntegerDist 404] reset}
catch {K [c PermutedIndex_c 967] setLoc: nil}
catch {K TT800gen getClass}
catch {K EmptyProbeMap perform: init with: [o 754]}
catch {K [c TT775gen 898] isClass}
catch {K [c UniformIntegerDist 775] createEnd}
catch {K [c Zone_c 277] xprint}
catch {K [c HashTable 330] methodFor: getNextPhase}
catch {K [c Map_c 254] perform: superClass with: Member with: [c Zone 712]}
catch {K [c Object 821] deepCopy}
catch {K [c MapIndex_c 515] replace: [c EventType_c 603]}
catch {K [c MessageProbe 335] deepen}
catch {K [c UniformDist_s 585] describe: [c Zone 806]}
catch {K [o 467] respondsTo: perform:with:}
catch {K TclBridgeList perform: isKindOfClassNamed:}
catch {K [c CohortObject 257] describeID: [c Zone 579]}
catch {K Set_c create: 1e308}
catch {K List_mlinks isSubclass: [c InFile 206]}
catch {K CreateBy_c conformsTo: [c InFile 340]}
catch {K [c Warning_c 69] compare: [c Create_bysend 880]}
catch {K MT19937gen getNextPhase}
catch {K VarProbe doesNotRecognize: deepCopy}
catch {K [c TT775gen 279] setStateFromSeeds: defaultUniformUnsignedDist}
catch {K [c CustomProbeMap 210] getProbeForVariable: \{}
catch {K [c Collection_any 953] notImplemented: 4294967295}
catch {K [c Array_c 627] drop}
catch {K [c Create_bysend 723] perform: getIdName with: End with: globalZone with: [o 833]}
catch {K UniformUnsignedDist hash}
catch {K Error_c perform: beginPermuted: with: [c ListIndex_mlinks 600] with: Create_bycopy}
catch {K ListIndex_linked getOwner}
catch {K [c Error_c 497] drop}
catch {K [c UniformDist_s 344] getCurrentCount}
catch {K [c List_mlinks 862] getZone}
catch {K ProbeMap alloc}
catch {K HashTable perform: describe: with: [o 898] with: [c UniformDist_s 597] with: [o 32]}
catch {K [c MT19937gen 460] getClass}
catch {K Zone_c getNextPhase}
catch {K [c VarProbe 305] copy}
catch {K [c Collection_any 334] addRef: 0x0 withArgument: 4294967296}
catch {K Array name}
catch {K PermutationItem_c methodFor: describeID:}
catch {K [c Object 343] perform: subclassResponsibility: with: [c CreateDrop_s 226] with: [o 116]}
puts {cohort-fuzz: end of script}
