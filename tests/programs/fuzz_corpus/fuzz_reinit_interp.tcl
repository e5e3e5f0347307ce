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
catch {K TT403gen getTypeImplemented}
catch {K Customize_s copy}
catch {K [c Type_c 929] getObjectName}
catch {K [c ProbeMap 287] copy}
catch {K [c Map_c 266] at: arguments replace: [c Zone 833]}
catch {K [c TclBridgeList 948] lastObject}
catch {K [c TclObject 339] respondsTo: getCompleteProbeMap}
catch {K [c Warning_c 743] perform: free with: CreateDrop_s with: [c PermutationItem_c 845]}
catch {K ListIndex_linked isSubclass: [o 939]}
catch {K [c CreateBy_c 735] class}
catch {K TclInterp respondsTo: isKindOfClassNamed:}
catch {K [o 828] _createIndex_: defaultUniformDoubleDist forIndexSubclass: OutputStream_c}
catch {K [c UniformDoubleDist 454] deepCopy}
catch {K EmptyProbeMap hash}
catch {K PermutationItem_c alloc}
catch {K [c ArrayIndex_c 848] removeRef: \$env\(HOME\)}
catch {K [c Set_c 343] superClass}
catch {K [c List_any 332] getClass}
catch {K ListIndex_any isSubclass: internalZone}
catch {K [c Zone 205] atOffset: 18446744073709551615 put: [o 464]}
catch {K EmptyProbeMap shallowCopy}
catch {K ArrayIndex_c getTypeImplemented}
catch {K [c Collection_any 435] respondsTo: getClass}
catch {K [c MT19937gen 636] getUnsignedMax}
catch {K [c CreateDrop_s 670] methodFor: class}
catch {K [c ListIndex_mlinks 509] addAfter: List_mlinks}
catch {K [c Arguments_c 578] isKindOfClassNamed: globalZone}
catch {K [c Zone_c 92] copy}
catch {K PermutedIndex_c getName}
catch {K TT403gen getClass}
catch {K [c Error_c 661] shallowCopy}
catch {K Type_c respondsTo: copy}
catch {K [c CreateDrop_s 459] deepen}
catch {K [c ProbeLibrary 408] dropAllocations: 2147483647}
catch {K String shallowCopy}
catch {K [c MapIndex_c 892] getClass}
catch {K [c Error_c 733] xprint}
catch {K TGFSRgen createBegin: [c Zone 584]}
catch {K Customize_s alloc}
catch {K Customize_s customizeBegin: [c UniformIntegerDist 965]}
catch {K [c Warning_c 941] getMessageString}
catch {K [c ProgramModule_c 194] setDisplayName: \\}
catch {K [c CompleteProbeMap 58] removeRef: 0x10}
catch {K [c CreateBy_c 421] getTypeName}
catch {K [c Collection_any 618] setInitialValue: [c Zone 55]}
catch {K [c Create_bycopy 861] notImplemented: class}
catch {K OrderedSetIndex_c isSubclass: [c TclBridgeList 646]}
catch {K InFile respondsTo: getType}
catch {K CreateDrop_s getSuperclass}
catch {K [c UniformDist_s 540] shallowCopy}
catch {K OutputStream conformsTo: UniformIntegerDist}
catch {K [c TclInterp 408] deepCopy}
catch {K [c UniformIntegerDist 992] setGenerator: [o 129] setVirtualGenerator: inf}
catch {K MessageProbe isKindOf: [o 672]}
catch {K [c ListIndex_linked 955] addRef: 0x10 withArgument: 0x0}
catch {K [c TclBridgeList 863] empty}
catch {K [c HashTable 925] isEqual: [o 870]}
catch {K TclInterp tclCount}
catch {K [c HashTable 540] freeObjects}
catch {K [c Index_any 240] free}
catch {K ListShuffler getName}
catch {K CreateDrop_s isEqual: [o 250]}
catch {K [c Arguments_c 906] parseKey: 18446744073709551615 arg: nil}
catch {K [c MapIndex_c 944] setDisplayName: hello}
catch {K [c TclBridgeList 952] superClass}
catch {K [c PermutedIndex_c 602] perform: getArgName: with: [o 390] with: bootstrapZone with: [c Zone 985]}
catch {K UniformIntegerDist superClass}
catch {K [c Permutation_c 843] describe: [o 918]}
catch {K MT19937gen setTypeImplemented: defaultRandomGenerator}
catch {K [c EventType_c 991] getName}
catch {K Set getMethodFor: describeID:}
catch {K [c UniformDoubleDist 742] setStateFrom: 0x0}
catch {K CreateDrop_s doesNotRecognize: deepen}
catch {K [c TclObject 387] getTclName}
catch {K CohortObject class}
catch {K [c String_c 362] hash}
catch {K [c Zone 405] self}
catch {K [c Error_c 575] getDisplayName}
catch {K [c DefaultProbeMap 232] describeID: globalZone}
catch {K [c HashTable 52] empty}
catch {K [c Arguments_c 62] customizeCopy: [c Zone 862]}
catch {K [c SetIndex_c 725] deepen}
catch {K Array isKindOf: [o 618]}
catch {K Warning perform: isKindOf:}
catch {K [c HashTable 857] initKeyDesc: a\ b\ c valueDesc: \;puts\ x}
catch {K [c Permutation_c 453] notImplemented: describe:}
catch {K [c Probe 237] getInstanceName}
catch {K EventType doesNotRecognize: _setCreateByCopy_}
catch {K [c ProgramModule_c 465] shallowCopy}
catch {K [c String_c 953] mapAllocations: 0x10}
catch {K Warning_c create: [c Zone 264] setName: -1}
catch {K Permutation perform: free with: [o 559]}
catch {K [c Create_byboth 878] perform: respondsTo: with: defaultRandomGenerator}
catch {K [c TclBridgeList 872] shallowCopy}
catch {K TclInterp firstTcl}
catch {K [c MapIndex_c 924] isEqual: globalZone}
catch {K OrderedSetIndex_c perform: getDefiningClass with: globalZone}
catch {K String copy}
catch {K [c TGFSRgen 684] getMaxSeedValues}
catch {K [c TclObject 304] perform: alloc with: [o 488] with: [c Zone 386]}
catch {K [c Customize_s 619] isKindOf: [c Zone 528]}
catch {K [c EmptyProbeMap 967] removeRef: 0x0}
catch {K [c ComponentZone_c 834] free}
catch {K CustomProbeMap perform: setTypeImplemented:}
catch {K ListIndex_any alloc}
catch {K InFile customizeBegin: [c TclBridgeList 293]}
catch {K [c TT800gen 677] getFloatSample}
catch {K ProbeMap customizeBeginEnd: internalZone}
catch {K TclObject methodFor: begin:}
catch {K [c EmptyProbeMap 479] init}
catch {K [c List_linked 67] mapAllocations: 0x0}
catch {K [c MapIndex_c 436] compare: [o 307]}
catch {K [c ListIndex_mlinks 510] getObjectName}
catch {K HashTable perform: setCountPerBlock: with: [o 798] with: [o 912]}
catch {K [c Object_s 950] perform: -inf with: [o 923] with: 0x0}
catch {K Create_bycopy alloc}
catch {K [c TclInterp 297] eval: {}}
catch {K [c Customize_s 932] doesNotRecognize: customizeEnd}
catch {K [c Type_c 164] xprintid}
catch {K [c Zone_c 782] mapAllocations: 0x0}
catch {K [c TT775gen 872] perform: describeID: with: End with: [o 33]}
catch {K OrderedSetIndex_c shallowCopy}
catch {K Array_c perform: isEqual: with: [o 487] with: scratchZone with: globalZone}
catch {K [c ComponentZone_c 735] xfprint}
catch {K [c TclObject 909] perform: removeRef: with: [c Zone 564] with: defaultUniformDoubleDist}
catch {K [c Probe 242] xfprint}
catch {K TT403gen free}
catch {K [c Warning_c 876] mapAllocations: 0x10}
catch {K [c ArrayIndex_c 41] deepen}
catch {K [c List_linked 173] removeLast}
catch {K [c ProgramModule_c 628] name}
catch {K [c Zone 526] self}
catch {K [c OrderedSetIndex_c 590] perform: getObjectName with: bootstrapZone with: [o 516]}
catch {K ArrayIndex_c isEqual: [o 603]}
catch {K CreateBy_c getSuperclass}
catch {K [c ListIndex_linked 332] class}
catch {K [c UniformDoubleDist 461] isKindOf: [o 942]}
catch {K [c List_any 61] shallowCopy}
catch {K UniformIntegerDist getName}
catch {K [c DefaultProbeMap 560] addRef: inf withArgument: 0x10}
catch {K [c ProbeLibrary 128] xfprintid}
catch {K [c Map_c 573] at: globalZone memberSlot: 0x10}
catch {K [o 89] customizeCopy: nil}
catch {K [c Object 912] perform: xfprintid with: globalZone}
catch {K [c CreateDrop_s 120] shallowCopy}
catch {K UniformIntegerDist isKindOfClassNamed: %}
catch {K [c Create_bycopy 132] isEqual: [c Zone 611]}
catch {K [c String_c 16] name}
catch {K [c OrderedSet_c 922] free}
catch {K OutputStream_c customizeBegin: [o 757]}
catch {K [c ListShuffler_c 704] name}
catch {K Object_s alloc}
catch {K [c ListIndex_mlinks 316] methodFor: free}
catch {K Probe perform: free with: [o 216] with: [o 643] with: [c Index_any 129]}
catch {K [c PermutedIndex_c 714] setCollection: [o 729]}
catch {K [c Symbol_c 568] copy}
catch {K [c ProgramModule_c 135] isEqual: TT800gen}
catch {K ListIndex_mlinks alloc}
catch {K TT775gen createWithDefaults: [c Object_s 851]}
catch {K [c PermutationItem_c 810] xfprint}
catch {K [c UniformDist_s 844] perform: \[exit\ 3\]}
catch {K Array class}
catch {K [c HashTable 115] doesNotRecognize: perform:with:}
catch {K OrderedSet subclassResponsibility: getSuperclass}
catch {K [c OrderedSet_c 360] copy: [c VarProbe 500]}
catch {K [c ProgramModule_c 994] isEqual: [c Zone 299]}
catch {K Arguments_c copy}
catch {K [c Customize_s 888] respondsTo: getDequeOnly}
catch {K [c PermutedIndex_c 398] copy}
catch {K [c UniformDist_s 675] methodFor: _setCreateByCopy_}
catch {K [c List_any 788] setCountPerBlock: 65535}
catch {K [c SetIndex_c 180] getZone}
catch {K [c Customize_s 718] free}
catch {K [c Create_byboth 314] deepen}
catch {K [c CreateDrop_s 920] free}
catch {K [c InFile 934] getFloat: 0x0}
catch {K OrderedSetIndex_c deepen}
catch {K ProbeLibrary name}
catch {K [o 310] createEnd}
catch {K [c ComponentZone_c 947] compare: [c ListIndex_mlinks 966]}
catch {K [c Index_any 994] deepCopy}
catch {K ComponentZone_c subclassResponsibility: copy}
catch {K [c PermutedIndex_c 800] compare: globalZone}
catch {K [c HashTable 931] isKindOf: [c MT19937gen 481]}
catch {K PermutedIndex_c doesNotRecognize: copy}
catch {K [c ProbeMap 49] getType}
catch {K CustomProbeMap getOwner}
catch {K [c Zone 913] createWithDefaults: [c CreateDrop_s 855]}
catch {K TT800gen isKindOf: globalZone}
catch {K [c UniformDist_s 162] name}
catch {K [c ListShuffler_c 874] _setRecustomize_: [c Probe 935]}
catch {K [c HashTable 473] perform: [o 808]}
catch {K [c ComponentZone_c 339] name}
catch {K [c ProbeLibrary 182] copy}
catch {K defaultUniformIntegerDist createBegin: defaultUniformUnsignedDist}
catch {K [c String_c 995] xfprintid}
catch {K [c List_any 400] init}
catch {K [c TT800gen 637] deepCopy}
catch {K [c OutputStream_c 792] perform: getMaxSeedValue}
catch {K [c VarProbe 608] describe: [o 583]}
puts {cohort-fuzz: end of script}
