# break_timer.s -- DOSTEST's resident Ctrl-Break: a handler of the BIOS's
# user timer tick (int 1Ch) that, when its count of ticks runs out, does
# once what the BIOS keyboard handler does on Ctrl-Break: an empty key word
# into the keyboard buffer, then int 1Bh.  DOSBox never raises Ctrl-Break
# from its keyboard, so a test of a break during a show starts this first.

	.code16
	.data
	.globl	break_timer_ticks
break_timer_ticks:
	.word	0
	# The handler that was there before, called after this one: offset,
	# segment.
	.globl	break_timer_chain
break_timer_chain:
	.word	0, 0

	.text
	.globl	break_timer_handler
break_timer_handler:
	cmpw	$0, %cs:break_timer_ticks
	je	1f
	decw	%cs:break_timer_ticks
	jnz	1f
	pushw	%ax
	pushw	%cx
	movb	$0x05, %ah
	xorw	%cx, %cx
	int	$0x16
	int	$0x1b
	popw	%cx
	popw	%ax
1:	ljmp	*%cs:break_timer_chain

	.section .note.GNU-stack,"",@progbits
