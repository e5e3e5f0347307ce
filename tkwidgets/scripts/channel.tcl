# The message channel: tcllib's comm, a socket-based "send". "send" and
# "winfo interps" go through it (comm's own comm_send would define them
# inside its namespace). Without tcllib there is no channel.
if {![catch {package require comm}]} {
    namespace import ::comm::comm
    proc ::send {args} {
        uplevel 1 [linsert $args 0 ::comm::comm send]
    }
    if {[llength [info commands ::tk_winfo]] == 0} {
        rename ::winfo ::tk_winfo
        proc ::winfo {cmd args} {
            if {![string match in* $cmd]} {
                return [uplevel 1 [linsert $args 0 ::tk_winfo $cmd]]
            }
            return [::comm::comm interps]
        }
    }
}
