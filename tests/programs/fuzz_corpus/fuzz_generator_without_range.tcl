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
catch {K OrderedSetIndex_c getDefiningClass}
catch {K [c Create_byboth 66] xfprint}
catch {K ArrayIndex_c copy}
catch {K [c Pixmap 621] removeRef: 0x10}
catch {K List_linked init}
catch {K TT403gen isClass}
catch {K [c Create_byboth 458] superClass}
catch {K ListShuffler_c getNextPhase}
catch {K [c Zone 794] isKindOf: [o 255]}
catch {K Colormap getNextPhase}
catch {K [c Colormap 847] getIdName}
catch {K [c MapIndex_c 392] setOffset: inf}
catch {K [c ListIndex_any 949] free}
catch {K [c Application 237] customizeEnd}
catch {K [c HDF5CompoundType_c 931] dropAllocations: \ 5}
catch {K EventType_c createBegin: [o 228]}
catch {K Map isClass}
catch {K [c Permutation_c 852] getCount}
catch {K [c CreateDrop 683] xfprint}
catch {K Object subclassResponsibility: addProbe:}
catch {K Object isEqual: %}
catch {K [c TT800gen 21] deepCopy}
catch {K TT800gen perform: xprint with: globalZone with: [o 949] with: %s%s%s%s%n}
catch {K [c Map_c 715] count}
catch {K [c Create_byboth 338] subclassResponsibility: lispIn:}
catch {K TclInterp shallowCopy}
catch {K [c InputStream_c 842] xfprintid}
catch {K Pixmap shallowCopy}
catch {K [c CompleteVarMap 791] perform: doesNotRecognize:}
catch {K ArchiverArray_c getName}
catch {K TT403gen getNextPhase}
catch {K [c MapIndex_c 234] prev}
catch {K [c Probe 114] respondsTo: methodFor:}
catch {K [c Create_bysend 603] copy}
catch {K ListIndex_any updateArchiver: globalZone}
catch {K [c HDF5_c 352] shallowCopy}
catch {K [c HDF5CompoundType_c 4] xprint}
catch {K [c OrderedSet_c 282] createIndex: [c Zone 678] fromMember: CompleteProbeMap}
catch {K [c InputStream_c 560] _setCreateByCopy_}
catch {K Permutation shallowCopy}
catch {K [c DefaultProbeMap 652] getProbedClass}
catch {K [c Archiver_c 370] _setCreateByMessage_: copy to: [c Zone 803]}
catch {K OrderedSet_c self}
catch {K OutputStream_c alloc}
catch {K [c CompleteVarMap 805] deepen}
catch {K [c ListShuffler_c 949] dropAllocations: abc}
catch {K [c List_mlinks 74] forEach: getName : globalZone}
catch {K ProgramModule_c perform: lispOutShallow: with: [o 60] with: \ 5}
catch {K ListIndex_any self}
catch {K [c Pixmap 768] deepCopy}
catch {K Map name}
catch {K [c Create_bycopy 665] getDisplayName}
catch {K [c Set_c 513] at: internalZone}
catch {K UniformDist_s methodFor: drop}
catch {K Permutation_c createBegin: \ 5}
catch {K [c Permutation_c 236] lispIn: globalZone}
catch {K [c MT19937gen 342] getZone}
catch {K [c Create_byboth 161] getClass}
catch {K [c Permutation_c 108] perform: getClass with: [o 242] with: globalZone}
catch {K Pixmap copy}
catch {K [c ArchiverArray_c 968] xfprint}
catch {K [c CreateDrop_s 472] xfprint}
catch {K [c Object 995] perform: setTypeImplemented: with: arguments with: ListIndex_linked}
catch {K [c Array_c 598] lispInCreate: [o 313]}
catch {K [c HashTable 688] perform: x: with: List_any}
catch {K Create_bysend free}
catch {K [c OrderedSet_c 159] add: [o 149]}
catch {K [c TGFSRgen 303] lispIn: [o 687]}
catch {K TclObject hash}
catch {K ListIndex_mlinks self}
catch {K [c ProgramModule_c 109] deepen}
catch {K [c Customize_s 510] free}
catch {K [c UniformUnsignedDist 98] createEnd}
catch {K [c TT775gen 776] _setCreateByMessage_: respondsTo: to: [o 112]}
catch {K [c ListShuffler_c 131] perform: setTypeImplemented: with: [c Zone 901]}
catch {K Customize_s self}
catch {K Application self}
catch {K [c ComponentZone_c 844] shallowCopy}
catch {K [c UniformDoubleDist 23] createEnd}
catch {K [c ProgramModule_c 382] methodFor: compare:}
catch {K [c Application 972] methodFor: getSuperclass}
catch {K UniformUnsignedDist create: [c Zone 928] setGenerator: [c Set_c 468] setUnsignedMin: 4294967295 setMax: -0}
catch {K [c Array_c 601] copy}
catch {K [c Index_any 198] isClass}
catch {K [c OutputStream_c 73] shallowCopy}
catch {K Create_bysend self}
catch {K [o 306] isKindOfClassNamed: \"}
catch {K [c SetIndex_c 757] remove}
catch {K Application conformsTo: [c HDF5CompoundType_c 366]}
catch {K globalZone getZone}
catch {K [c CreateDrop 310] subclassResponsibility: getClass}
catch {K [c Pixmap 366] addRef: 0x10 withArgument: 0x10}
catch {K [c DefaultProbeMap 330] init}
catch {K [c TT800gen 150] customizeEnd}
catch {K Application alloc}
catch {K [c Archiver_c 396] isKindOf: [o 162]}
catch {K [c Array_c 235] lispInCreate: [o 258]}
catch {K [c UniformIntegerDist 349] setDisplayName: x:}
catch {K Error createBegin: scratchZone}
catch {K Array_c deepen}
catch {K ProgramModule_c free}
catch {K [c EmptyProbeMap 929] getInstanceName}
catch {K ArchiverArray free}
catch {K [c PermutationItem_c 58] free}
catch {K Pixmap getDefiningClass}
catch {K [c DefaultProbeMap 414] perform: getOwner with: defaultUniformUnsignedDist with: [o 255]}
catch {K [c MapIndex_c 0] respondsTo: dropProbeForMessage:}
catch {K Collection_any alloc}
catch {K CreateBy_c perform: customizeBeginEnd: with: globalZone with: Nil}
catch {K [c ListShuffler_c 416] drop}
catch {K [c Set_c 252] at: globalZone memberSlot: 0x10}
catch {K [c OrderedSetIndex_c 143] setOffset: abc}
catch {K [c ArrayIndex_c 99] get}
catch {K [c SetIndex_c 93] notImplemented: setTypeImplemented:}
catch {K DefaultProbeMap perform: self with: globalZone}
catch {K RasterImage respondsTo: isKindOf:}
catch {K [c TclInterp 18] respondsTo: globalZone}
catch {K ArchiverKeyword doesNotRecognize: free}
catch {K [c Pixmap 293] getIdName}
catch {K [c CreateBy_c 660] lispOutShallow: [o 10]}
catch {K [c HDF5CompoundType_c 666] notImplemented: conformsTo:}
catch {K [c Archiver_c 169] xprintid}
catch {K [c OutputStream_c 221] deepen}
catch {K [c TT800gen 756] perform: conformsTo: with: Start with: : with: probeLibrary}
catch {K [c TT775gen 810] lengthOfSeedVector}
catch {K List_mlinks perform: respondsTo:}
catch {K [c List_linked 725] forEach: customizeBeginEnd: : globalZone : [o 831] : -1e308}
catch {K ListIndex_any isSubclass: @0x0x10}
catch {K [c EventType_c 240] lispOutShallow: [o 20]}
catch {K UniformUnsignedDist perform: dropAllocations: with: [o 719] with: probeLibrary}
catch {K [c ProgramModule_c 756] deepCopy}
catch {K [c ArrayIndex_c 147] getIdName}
catch {K Create_bycopy getNextPhase}
catch {K [c ProbeLibrary 115] perform: notImplemented: with: [o 341] with: [c Zone 970] with: [o 733]}
catch {K [c TT403gen 329] deepCopy}
catch {K EmptyProbeMap conformsTo: defaultUniformIntegerDist}
catch {K [c MessageProbe 93] deepCopy}
catch {K [c InputStream_c 571] isKindOfClassNamed: \t\n}
catch {K Colormap init}
catch {K [c VarProbe 191] setDisplayName: \{}
catch {K CompleteVarMap free}
catch {K UniformDoubleDist create: [o 730] setGenerator: 65536 setVirtualGenerator: 1 setDoubleMin: 4294967295 setMax: 1e308}
catch {K [c UniformIntegerDist 480] notImplemented: doesNotRecognize:}
catch {K Map alloc}
catch {K HashTable init}
catch {K [c Customize_s 791] customizeEnd}
catch {K [c DefaultProbeMap 927] getProbeMap}
catch {K [c ListShuffler_c 926] superClass}
catch {K [c Arguments_c 324] setVersion: 4294967296}
catch {K [c Type_c 755] lispOutDeep: [c CompleteProbeMap 664]}
catch {K [c VarProbe 635] isClass}
catch {K [c MT19937gen 770] customizeEnd}
catch {K [c Collection_any 308] first}
catch {K Application shallowCopy}
catch {K [c Application 832] xfprintid}
catch {K PermutedIndex_c perform: xprintid}
catch {K [o 403] deleteAll}
catch {K Zone subclassResponsibility: updateArchiver:}
catch {K CreateBy_c isKindOfClassNamed: 65535}
catch {K [c ArchiverKeyword_c 29] methodFor: class}
catch {K Colormap alloc}
catch {K [c Create_bycopy 569] create: defaultUniformUnsignedDist}
catch {K [c Map_c 298] beginPermuted: [o 530]}
catch {K [c TT403gen 635] addRef: 0x0 withArgument: 0x10}
catch {K Create_bycopy shallowCopy}
catch {K [c OrderedSet_c 75] addFirst: [c MessageProbe 636]}
catch {K TT403gen self}
catch {K [o 983] doesNotRecognize: doesNotRecognize:}
catch {K [c UniformDoubleDist 674] getName}
catch {K SetIndex_c superClass}
catch {K VarProbe methodFor: isKindOfClassNamed:}
catch {K [c ArchiverValue_c 867] lispOutShallow: [o 663]}
catch {K Create_bysend getClass}
catch {K [c Zone_c 473] describe: [o 821]}
catch {K [c List_any 905] describe: [o 400]}
catch {K List_any getTypeImplemented}
catch {K DefaultProbeMap customizeBeginEnd: [c Zone 100]}
catch {K [c Application 359] init}
catch {K [c Array_c 384] perform: isKindOfClassNamed: with: [c Zone 410]}
catch {K [c Archiver_c 458] hdf5InCreate: [o 840]}
catch {K [c InFile 711] isKindOfClassNamed: List@0x0x1}
catch {K [o 17] xprint}
catch {K InputStream_c isKindOfClassNamed: \$env\(HOME\)}
catch {K [c Type_c 227] init}
catch {K [c CompleteVarMap 426] deepCopy}
catch {K OrderedSet_c lispOutShallow: CompleteVarMap}
catch {K [c ArrayIndex_c 409] free}
catch {K [c Colormap 645] colorIsSet: 1e-320}
catch {K [c ListShuffler_c 724] name}
catch {K [c Permutation_c 853] _setCreateByMessage_: drop to: [o 924]}
catch {K [c TclInterp 482] unregisterObject: globalZone}
catch {K [c TT800gen 322] lispInCreate: [o 460]}
catch {K [c MT19937gen 605] lispOutDeep: [o 809]}
catch {K [c CompleteVarMap 521] doesNotRecognize: perform:with:with:}
catch {K [c UniformUnsignedDist 890] lispOutDeep: TclInterp}
catch {K MessageProbe free}
catch {K [c ComponentZone_c 323] compare: [o 352]}
catch {K [c MT19937gen 54] lispOutDeep: abc}
catch {K [c Customize_s 955] subclassResponsibility: isSubclass:}
catch {K [c VarProbe 65] getProbedVariable}
puts {cohort-fuzz: end of script}
