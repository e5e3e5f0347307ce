# tkbusy cmd ?but?: "tkbusy disable ?button?" shows the busy cursor and greys
# out every widget except the optional button; "tkbusy enable" undoes it.
proc tkbusy {cmd {but {}}} {
    global tkbusy_saved
    switch -- $cmd {
        disable {
            tkbusy enable
            set tkbusy_saved {}
            tkbusy_walk . $but
        }
        enable {
            if {![info exists tkbusy_saved]} {
                return
            }
            foreach {w option value} $tkbusy_saved {
                if {[winfo exists $w]} {
                    catch {$w configure $option $value}
                }
            }
            set tkbusy_saved {}
        }
        default {
            return -code error "tkbusy: unknown command \"$cmd\": use disable or enable"
        }
    }
}

proc tkbusy_walk {w but} {
    global tkbusy_saved
    foreach child [winfo children $w] {
        if {$child eq $but} {
            continue
        }
        if {[winfo toplevel $child] eq $child && ![catch {$child cget -cursor} cursor]} {
            lappend tkbusy_saved $child -cursor $cursor
            $child configure -cursor watch
        }
        if {![catch {$child cget -state} state]} {
            lappend tkbusy_saved $child -state $state
            catch {$child configure -state disabled}
        }
        tkbusy_walk $child $but
    }
}
