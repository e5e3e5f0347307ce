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
catch {K TT403gen getSuperclass}
catch {K PermutedIndex_c free}
catch {K [c Probe 632] getObjectName}
catch {K ArrayIndex_c isEqual: [o 923]}
catch {K [c Error_c 768] describe: [o 137]}
catch {K [c Probe 767] dropAllocations: inf}
catch {K [c ListIndex_any 542] getClass}
catch {K MapIndex_c isKindOfClassNamed: describe:}
catch {K [c VarProbe 280] deepen}
catch {K [c ArrayIndex_c 441] xfprintid}
catch {K ListShuffler_c isClass}
catch {K MessageProbe getDefiningClass}
catch {K Customize_s getSuperclass}
catch {K [c Zone_c 40] perform: superClass}
catch {K [c ProbeLibrary 642] getCompleteProbeMapFor: [o 522]}
catch {K [c CreateDrop 161] dropAllocations: {}}
catch {K DefaultProbeMap deepen}
catch {K EventType_c hash}
catch {K [c Create_bysend 28] getTypeName}
catch {K [c Array_c 627] customizeCopy: Start}
catch {K [c ComponentZone_c 742] copy}
catch {K Permutation deepen}
catch {K [c HashTable 822] deepen}
catch {K [c TclBridgeList 31] lastObject}
catch {K [c String_c 800] getObjectName}
catch {K [c ArrayIndex_c 877] class}
catch {K [c Permutation_c 771] isEqual: globalZone}
catch {K [c List_mlinks 532] _setCreateByCopy_}
catch {K [c Set_c 220] _setCreateByMessage_: free toCopy: [c Create_bycopy 430]}
catch {K Object isEqual: Object}
catch {K ArrayIndex_c doesNotRecognize: perform:with:with:with:}
catch {K [c TclInterp 956] promptAndEval}
catch {K [c TGFSRgen 414] addRef: 0x10 withArgument: 0x10}
catch {K [c EventType_c 224] getZone}
catch {K MessageProbe notImplemented: subclassResponsibility:}
catch {K Index_any self}
catch {K [c CreateBy_c 349] isClass}
catch {K ProgramModule_c hash}
catch {K [c ListIndex_any 902] class}
catch {K Type_c shallowCopy}
catch {K [c Index_any 609] deepen}
catch {K List_any shallowCopy}
catch {K [c Create_bysend 699] perform: xfprint}
catch {K [c CreateBy_c 273] xprintid}
catch {K [c ArrayIndex_c 442] removeRef: 0x10}
catch {K [c Create_bycopy 455] isClass}
catch {K [c OrderedSetIndex_c 598] describe: [o 901]}
catch {K [o 522] free}
catch {K [c EventType_c 793] getTypeName}
catch {K [o 694] getClass}
catch {K [c Error_c 624] _setRecustomize_: [o 622]}
catch {K [c DefaultProbeMap 507] setDisplayName: %}
catch {K TclInterp respondsTo: perform:with:with:with:}
catch {K [c List_linked 129] xprintid}
catch {K Zone_c respondsTo: hash}
catch {K [c PermutationItem_c 149] respondsTo: globalZone}
catch {K [c MapIndex_c 814] compare: [o 665]}
catch {K [c CustomProbeMap 791] dropProbeForVariable: nil}
catch {K [c CustomProbeMap 9] free}
catch {K List_linked customizeBeginEnd: InvalidArgument}
catch {K [c ListIndex_linked 603] superClass}
catch {K ListIndex_any shallowCopy}
catch {K [c OrderedSet_c 394] mapAllocations: 0x10}
catch {K [c HashTable 454] removeKey: 0x10}
catch {K [c List_any 825] setCountPerBlock: -inf}
catch {K [c Create_bycopy 329] perform: {}}
catch {K [c TGFSRgen 636] getDoubleWithMin: -9223372036854775808 withMax: abc}
catch {K [c Arguments_c 204] isKindOfClassNamed: 1.5}
catch {K OutputStream customizeBeginEnd: globalZone}
catch {K [c CreateBy_c 781] perform: superClass}
catch {K CreateBy_c getClass}
catch {K Symbol superClass}
catch {K [c ProgramModule_c 408] xfprint}
catch {K [c DefaultProbeMap 726] getCompleteProbeMap}
catch {K [c CreateDrop_s 761] xfprintid}
catch {K TT403gen getName}
catch {K TT800gen getName}
catch {K InvalidArgument perform: getProbedClass}
catch {K [c Zone 122] getType}
catch {K [c MessageProbe 644] removeRef: 0x0}
catch {K [c Error_c 934] deepCopy}
catch {K [c ListIndex_linked 935] isKindOfClassNamed: %99999999d}
catch {K [c ArrayIndex_c 768] perform: copy with: [o 151] with: Customize_s with: List@0x0x1}
catch {K CreateBy_c class}
catch {K CompleteVarMap subclassResponsibility: setCountPerBlock:}
catch {K [c CompleteProbeMap 374] xprint}
catch {K MT19937gen alloc}
catch {K [c List_mlinks 831] copy}
catch {K [c TT800gen 955] setStateFromSeed: 3}
catch {K ArrayIndex_c notImplemented: methodFor:}
catch {K List_mlinks doesNotRecognize: customizeEnd}
catch {K [c Object 8] doesNotRecognize: shallowCopy}
catch {K [c ArrayIndex_c 742] deepen}
catch {K [c TclInterp 794] isKindOfClassNamed: \$env\(HOME\)}
catch {K [c Permutation_c 551] copy}
catch {K [c ListIndex_linked 898] isKindOfClassNamed: \"}
catch {K [c TclInterp 616] evalFile: \;puts\ x}
catch {K ListIndex_linked isKindOfClassNamed: a\ b\ c}
catch {K [c Customize_s 814] drop}
catch {K [c Map_c 958] at: globalZone memberSlot: 0x10}
catch {K [c UniformIntegerDist 401] xprint}
catch {K List_mlinks isSubclass: [c Zone 181]}
catch {K [c PermutedIndex_c 547] hash}
catch {K CreateDrop_s isKindOfClassNamed: \[exit\ 3\]}
catch {K Symbol_c perform: subclassResponsibility: with: CustomProbeMap with: [c Zone 936] with: [o 827]}
catch {K [c ListShuffler_c 536] getTypeName}
catch {K [c TT403gen 972] _setCreateByMessage_: getObjectName toCopy: [o 670]}
catch {K [c List_mlinks 217] copy: Nil}
catch {K [c Object 781] notImplemented: mapAllocations:}
catch {K TclBridgeList respondsTo: name}
catch {K [c TclObject 392] copy}
catch {K [c Warning_c 368] deepen}
catch {K [c Set_c 951] mapAllocations: 0x10}
catch {K Object_s isEqual: [c PermutationItem_c 961]}
catch {K [c List_mlinks 986] begin: globalZone}
catch {K [c TT403gen 37] methodFor: copy}
catch {K [c List_linked 519] createEnd}
catch {K [c CompleteProbeMap 111] removeRef: 0x10}
catch {K [c CohortObject 954] customizeCopy: TT403gen}
catch {K [c CohortObject 21] shallowCopy}
catch {K Arguments_c perform: getObjectToNotify with: globalZone}
catch {K Map name}
catch {K [c HashTable 186] copy}
catch {K CustomProbeMap getName}
catch {K MessageProbe self}
catch {K [c Object 919] init}
catch {K SetIndex_c hash}
catch {K [c Object_s 610] getType}
catch {K Permutation create: globalZone setCount: 4294967295}
catch {K CustomProbeMap create: [c Zone 21]}
catch {K [c TclInterp 710] doesNotRecognize: isKindOfClassNamed:}
catch {K TclObject newName: été}
catch {K [c Permutation_c 965] getCount}
catch {K VarProbe isClass}
catch {K [c ListIndex_any 703] describe: [c Zone 153]}
catch {K [c String_c 254] shallowCopy}
catch {K [c Customize_s 921] deepen}
catch {K OrderedSet getOwner}
catch {K [c MapIndex_c 0] next}
catch {K ListShuffler_c class}
catch {K ProgramModule_c init}
catch {K [c ProbeMap 626] getInstanceName}
catch {K [c List_any 803] xfprint}
catch {K [c CreateDrop_s 779] getTypeName}
catch {K TT800gen respondsTo: methodFor:}
catch {K HashTable deepen}
catch {K UniformDoubleDist getDefiningClass}
catch {K [c Index_any 993] compare: internalZone}
catch {K OutputStream_c init}
catch {K [c UniformIntegerDist 404] getIntegerMax}
puts {cohort-fuzz: end of script}
