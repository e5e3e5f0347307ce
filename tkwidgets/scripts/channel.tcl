# The message channel: tcllib's comm, a socket-based "send". "send" and
# "winfo interps" go through it. Without tcllib there is no channel.
if {![catch {package require comm}]} {
    namespace import ::comm::comm
    ::comm::comm_send
}
