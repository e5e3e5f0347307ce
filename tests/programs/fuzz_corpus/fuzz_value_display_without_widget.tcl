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
catch {K [c ControlPanel 754] describeID: [c ClassDisplayHideButton 219]}
catch {K ControlPanel customizeBeginEnd: defaultRandomGenerator}
catch {K [c Pixmap 88] perform: hash}
catch {K [c ClassDisplayWidget 770] getObjectName}
catch {K [c Label 119] getWindowGeometry}
catch {K globalZone setLoc: globalZone}
catch {K [c ArchivedGeometryWidget 995] setX: 100 Y: nan}
catch {K SuperButton respondsTo: perform:}
catch {K [c TclObject 767] perform: perform:with:with: with: [o 324] with: [o 338]}
catch {K [c CohortActivity_c 233] getTypeName}
catch {K Create_byboth alloc}
catch {K TkExtra tclCount}
catch {K [c HDF5_c 638] deepCopy}
catch {K VarProbeWidget isEqual: [o 125]}
catch {K [c ClassDisplayLabel 611] setWindowGeometry: \[set\ ::injected\ 1\]}
catch {K UniformDoubleDist perform: init with: [o 681] with: [o 890]}
catch {K [c GroupPermutedIndex_c 706] compare: [o 861]}
catch {K [c Permutation_c 759] getObjectName}
catch {K [c Pixmap 887] xfprintid}
catch {K [c ArchivedGeometryWidget 563] unpack}
catch {K CompleteVarMap perform: -9223372036854775808 with: [o 969] with: [o 18]}
catch {K ActionMerge_c isKindOfClassNamed: \;puts\ x}
catch {K Customize_s perform: setButton:Client:Message: with: -1e308 with: ActionTo_1 with: [c Object 722]}
catch {K HDF5_c perform: customizeBeginEnd: with: Nil}
catch {K [c TkExtra 857] code}
catch {K [c ActionCache 122] xprint}
catch {K [c Grid2d 78] getLattice}
catch {K EmptyProbeMap perform: isKindOf: with: [o 87] with: CompleteVarMap with: [o 240]}
catch {K TclObject perform: _getEmptyActionConcurrent_ with: [o 859] with: [c Zone 85] with: nil}
catch {K [c ActionTo_3 707] respondsTo: shallowCopy}
catch {K [c ControlPanel 673] getIdName}
catch {K [c GroupReadIndex_c 614] xfprintid}
catch {K [c Ca2d 174] getNewLattice}
catch {K [c CreateBy_c 998] updateArchiver: [o 683]}
catch {K [c Application 625] getZone}
catch {K Error name}
catch {K [c ActionCall_0 951] methodFor: copy}
catch {K [c MessageProbe 629] getObjectName}
catch {K [c HDF5_c 467] getClass}
catch {K Object_s doesNotRecognize: respondsTo:}
catch {K [o 998] perform: deepen with: [c ActionCall_1 564]}
catch {K [c ActionCall_2 817] setFunctionPointer: \;puts\ x}
catch {K [c ArchiverPair_c 125] notImplemented: createEnd}
catch {K [c ClassDisplayHideButton 624] setDisplayName: \{}
catch {K TkInterp copy}
catch {K ProgramModule_c copy}
catch {K [c CompleteProbeDisplayLabel 476] xfprint}
catch {K [c MT19937gen 564] shallowCopy}
catch {K [c ActionTo_2 207] getMessageSelector}
catch {K [c String_c 954] getCount}
catch {K [c MessageProbe 822] isResultId}
catch {K ActionCall_2 notImplemented: lispOutDeep:}
catch {K [c ProbeDisplay 258] getDestroyedFlag}
catch {K VarProbeWidget getDefiningClass}
catch {K [c VarProbe 238] shallowCopy}
catch {K [c Zone 373] isSubclass: globalZone}
catch {K TclObject methodFor: updateArchiver:}
catch {K [c WindowGeometryRecord 134] notImplemented: customizeBegin:}
catch {K CohortActivity_c free}
catch {K UniformUnsignedDist hash}
catch {K [c Collection_any 8] getObjectName}
catch {K [c Arguments_c 918] getSeed}
catch {K VarProbe free}
catch {K [c GroupActivity_c 896] getClass}
catch {K [c ActionForEach_3 473] deepen}
catch {K [c Create_bycopy 157] getType}
catch {K [c CohortActivity_c 696] getCurrentTime}
catch {K [c Activity_c 574] getType}
catch {K [c PermutationItem_c 160] isKindOfClassNamed: \t\n}
catch {K [c CustomProbeMap 7] xprintid}
catch {K CreateDrop_s free}
catch {K ArchiverArray_c isClass}
catch {K [c TT403gen 70] lispOutShallow: [o 220]}
catch {K [c ClassDisplayLabel 676] compare: [c VarProbeLabel 798]}
catch {K Frame perform: copy with: 0x0}
catch {K [c CompleteProbeDisplayLabel 117] getY}
catch {K [c SimpleProbeDisplayHideButton 497] mapAllocations: 0x10}
catch {K [c SimpleProbeDisplay 210] windowDestroyed: [c Zone 39]}
catch {K GroupActivity_c respondsTo: self}
catch {K [c Probe 205] getProbedClass}
catch {K HDF5_c lispOutShallow: -2147483648}
catch {K ComponentZone_c customizeBegin: globalZone}
catch {K [c InputStream_c 653] isEqual: [c Array_c 154]}
catch {K [c Map_c 491] at: [o 211] keySlot: 0x0 memberSlot: -2147483648}
catch {K [c Probe 271] setObjectToNotify: globalZone}
catch {K [c ZoomRaster 694] copy}
catch {K [c ListShuffler_c 881] deepCopy}
catch {K [c Create_bycopy 650] mapAllocations: 0x0}
catch {K MT19937gen subclassResponsibility: isKindOfClassNamed:}
catch {K ForEachActivity_c alloc}
catch {K Canvas getSuperclass}
catch {K [c OrderedSetIndex_c 484] get}
catch {K [c SimpleProbeDisplay 982] free}
catch {K [c Create_bycopy 318] customizeBegin: [c ListIndex_mlinks 425]}
catch {K MessageProbe createBegin: [o 754]}
catch {K Raster init}
catch {K Colormap isEqual: [o 505]}
catch {K [c Index_any 309] getCollection}
catch {K [c Type_c 866] lispIn: [o 680]}
catch {K [c Button 427] setWindowGeometry: \;puts\ x}
catch {K [c CreateDrop 962] methodFor: describe:}
catch {K CompleteProbeDisplayLabel name}
catch {K [c ScheduleIndex_c 786] deepen}
catch {K ActionTo_1 isKindOfClassNamed: \\}
catch {K [c ActionForEach_2 667] lispIn: {}}
catch {K EventType isEqual: 1e308}
catch {K scratchZone compare: [o 216]}
catch {K ActionMerge_c shallowCopy}
catch {K [c ActionType_c 663] hdf5InCreate: TkInterp}
catch {K [c Object_s 598] perform: describeID: with: Member with: %99999999d with: globalZone}
catch {K VarProbe getClass}
catch {K UniformUnsignedDist create: %p%p%p setGenerator: [o 371]}
catch {K [c Grid2d 419] notImplemented: shallowCopy}
catch {K CompoundAction_c perform: getAntithetic with: [o 513] with: [o 176]}
catch {K [c ActionCall_3 249] class}
catch {K DefaultProbeMap customizeBegin: [o 682]}
catch {K [o 115] name}
catch {K [c MT19937gen 445] describeID: CAction}
catch {K [c TT775gen 237] doesNotRecognize: getMethodFor:}
catch {K [c ArchiverArray_c 22] xfprint}
catch {K [c ScheduleActivity_c 479] dropAllocations: 100}
catch {K [c GroupReadIndex_c 776] doesNotRecognize: customizeBegin:}
catch {K [c Create_bysend 426] deepen}
catch {K globalZone describeID: [o 930]}
catch {K [c ConcurrentSchedule_c 420] getFirst}
catch {K [c TclObject 278] free}
catch {K [c GroupActivity_c 769] init}
catch {K TclObject subclassResponsibility: put:}
catch {K ListIndex_linked lispOutShallow: [o 443]}
catch {K Symbol_c getClass}
catch {K [c TT403gen 922] xfprint}
catch {K [c Probe 100] getMethodFor: notImplemented:}
catch {K Object2dDisplay getSuperclass}
catch {K [c ListShuffler_c 147] doesNotRecognize: superClass}
catch {K [c Symbol_c 496] describe: [c MessageProbe 500]}
catch {K [c MessageProbeEntry 755] drop}
catch {K [c Label 823] getType}
catch {K Type_c getDefiningClass}
catch {K [c ActionForEach_2 937] respondsTo: createEnd}
catch {K [c Error_c 179] customizeCopy: [c SetIndex_c 78]}
catch {K [c ClassDisplayLabel 437] deepCopy}
catch {K [c ActionTo_2 248] isKindOfClassNamed: hello}
catch {K ActionTo_2 perform: subclassResponsibility: with: globalZone with: [c Zone 199] with: [c Zone 254]}
catch {K ActionCall_0 deepen}
catch {K [c ArrayIndex_c 741] methodFor: setTypeImplemented:}
catch {K ArchivedGeometryWidget hash}
catch {K [c GroupIndex_c 608] updateArchiver: [c OrderedSet_c 82]}
catch {K [c Object_s 873] copy}
catch {K Frame subclassResponsibility: xfprintid}
catch {K [c Arguments_c 795] getBatchModeFlag}
catch {K ArchiverPair shallowCopy}
catch {K [c GUICohort 620] freeIVars: defaultUniformDoubleDist}
catch {K globalZone create: [o 537]}
catch {K [c List_any 163] xfprint}
catch {K [c CohortActivity_c 130] deepen}
catch {K [c Frame 744] packForgetAndExpand}
catch {K [c ProbeDisplay 923] getClass}
catch {K InputStream isEqual: Member}
catch {K [c ArrayIndex_c 627] getIdName}
catch {K [c Archiver_c 224] getTypeName}
catch {K MT19937gen notImplemented: isKindOfClassNamed:}
catch {K CompoundAction_c isSubclass: Start}
catch {K [c ActionForEach_1 397] isKindOf: [o 731]}
catch {K [c Schedule_c 657] at: VarProbe replace: [o 459]}
catch {K [c Create_bycopy 681] lispOutDeep: [o 128]}
catch {K CAction alloc}
catch {K ListIndex_any perform: xprint with: [o 401] with: Member}
catch {K Warning methodFor: getIndexFromMemberLoc}
catch {K [c InputStream_c 319] lispOutDeep: [o 439]}
catch {K [c GUIComposite 291] deepCopy}
catch {K ActionCache customizeBeginEnd: [o 726]}
catch {K [c UniformDoubleDist 473] _setCreateByMessage_: perform:with:with: toCopy: [o 829]}
catch {K ForEachActivity_c doesNotRecognize: getInstanceName}
catch {K ScheduleActivity_c init}
catch {K [c ActionType_c 548] notImplemented: getWidth}
catch {K [c CAction 230] free}
catch {K Activity_c perform: xfprintid with: [c Frame 269] with: [c Zone 609]}
catch {K [c OrderedSet_c 427] createEnd}
catch {K [c Zone 294] respondsTo: _setRecustomize_:}
catch {K [c TT403gen 317] deepen}
catch {K [c CreateDrop 246] removeRef: 0x10}
catch {K InputStream_c class}
catch {K PermutationItem create: [c Zone 425]}
catch {K [c VarProbeLabel 495] getWidth}
catch {K ActionForEach_1 doesNotRecognize: deepCopy}
catch {K ProbeLibrary shallowCopy}
catch {K Value2dDisplay createBegin: globalZone}
catch {K [c CompleteProbeMap 416] isEqual: globalZone}
catch {K UniformDoubleDist respondsTo: subclassResponsibility:}
catch {K [c ClassDisplayLabel 596] setDisplayName: %99999999d}
catch {K Array name}
catch {K [c Create_bycopy 366] doesNotRecognize: isClass}
catch {K [c GroupReadIndex_c 58] xfprintid}
catch {K [c Value2dDisplay 211] display}
catch {K [c GroupIndex_c 387] name}
catch {K [c ActionTo_1 824] xprint}
catch {K [c ProgramModule_c 228] shallowCopy}
catch {K TT800gen conformsTo: bootstrapZone}
catch {K ActionTo_0 alloc}
catch {K ActionForEach_2 isKindOfClassNamed: \ 5}
puts {cohort-fuzz: end of script}
