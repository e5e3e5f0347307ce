# The toolkit's script: the bitmaps probe displays show and the
# drag-and-drop procedures their rows use.

# 16 x 16, least significant bit leftmost, rows top to bottom.
bitmap define hide {{16 16} {
    0x00 0x00 0x00 0x00 0x04 0x80 0x08 0x40 0x90 0x27 0x60 0x18 0x60 0x18 0x90 0x24
    0x10 0x23 0x10 0x23 0x90 0x24 0x60 0x18 0x60 0x18 0x90 0x27 0x08 0x40 0x04 0x80}}
bitmap define special {{16 16} {
    0x00 0x00 0x00 0x00 0x04 0x80 0x08 0x40 0x90 0x27 0x60 0x1b 0x60 0x1b 0x90 0x27
    0xf0 0x3c 0xf0 0x3c 0x90 0x27 0x60 0x1b 0x60 0x1b 0x90 0x27 0x08 0x40 0x04 0x80}}
bitmap define super {{16 16} {
    0x00 0x00 0x00 0x00 0x7c 0x08 0x44 0x04 0x44 0x7e 0x44 0x44 0x7c 0x48 0x00 0x40
    0x00 0x40 0x00 0x40 0x00 0x40 0x7c 0x40 0x44 0x40 0x44 0x7e 0x44 0x00 0x7c 0x00}}

# A drop: remember the dropped object's name, then run the target's handler.
proc send_id {interp ddwin data} {
    global DDOBJ
    set DDOBJ $data
    drag&drop target $ddwin handle id
}

# What a probe row evaluates ("gimme $DDOBJ") to learn the dropped object.
proc gimme {value} {
    return $value
}

# The drag token's label is olive while over a valid drop site.
proc sitecmd {state token} {
    if {![winfo exists $token.l]} {
        return
    }
    if {$state} {
        $token.l configure -foreground OliveDrab
    } else {
        $token.l configure -foreground black
    }
}

# Shows the dragged object's id in the drag token.
proc drag_token_label {token text} {
    if {![winfo exists $token.l]} {
        label $token.l -foreground black
        pack $token.l
    }
    $token.l configure -text $text -foreground black
}

proc do_package {probe window token} {
    set data [$probe package: $window]
    if {$data ne ""} {
        drag_token_label $token [$probe getId: $window]
    }
    return $data
}

proc do_package_arg {probe window arg_num token} {
    set data [$probe package: $window arg: $arg_num]
    if {$data ne ""} {
        drag_token_label $token [$probe getId: $window arg: $arg_num]
    }
    return $data
}
