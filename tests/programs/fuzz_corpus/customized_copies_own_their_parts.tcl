# Objects begun through their class's own createBegin: own memory while
# still being customized; their copies (customizeCopy:, a creator's
# create:) must own theirs, or dropping both frees it twice.
set z [Zone create: globalZone]
foreach c {Arguments_c TT800gen MT19937gen Archiver_c Application} {
  set a [$c customizeBegin: $z]
  catch {$a setStateFromSeed: 5}
  set b [$a customizeCopy: $z]
  catch {$b setStateFromSeed: 7}
  if {![catch {$a customizeEnd} ca]} { catch {$ca create: $z}; catch {$ca create: $z} }
  if {![catch {$b customizeEnd} cb]} { catch {$cb create: $z} }
}
$z drop
puts {cohort-fuzz: end of script}
